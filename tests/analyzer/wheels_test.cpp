// Wheels: the exact check against brute force, the generator's guarantee,
// sizes and seeds, the coverage count against a plain enumeration, the
// bound, and the three commands' output and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <sstream>

#include "analyzer/core/random.h"
#include "analyzer/core/wheelcommands.h"
#include "analyzer/core/wheels.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

// The points of a set, ascending.
std::vector<int> PointsOf(uint64_t set) {
    // The loop stops at bit 63 because shifting a 64-bit value by 64 is undefined. Bits are read
    // from low to high, which gives the ascending order: 0b1110001 becomes 0, 4, 5, 6.
    std::vector<int> points;
    for (int p = 0; p < 64; ++p)
        if (set >> p & 1) points.push_back(p);
    return points;
}

// Every r-subset of 0..n - 1 as point lists, in lexicographic order.
std::vector<std::vector<int>> AllSubsets(int n, int r) {
    std::vector<std::vector<int>> all;
    std::vector<int> current;
    // The lambda receives itself as its first argument because its type is deduced and it cannot
    // call itself by name. With r = 0 the walk stores one empty subset at once; with r > n it
    // never reaches size r and the result is empty.
    const auto walk = [&](auto&& self, int from) -> void {
        if (static_cast<int>(current.size()) == r) {
            all.push_back(current);
            return;
        }
        // Going on from p + 1 keeps each list ascending and free of repeats, so no subset appears
        // twice. For n = 4 and r = 2 the order is 01, 02, 03, 12, 13, 23.
        for (int p = from; p < n; ++p) {
            current.push_back(p);
            self(self, p + 1);
            current.pop_back();
        }
    };
    walk(walk, 0);
    return all;
}

// The oracle: points compared one by one, no bit sets.
WheelCheck BruteCheck(int v, int t, int m, const std::vector<uint64_t>& blocks) {
    // A set counts as covered when at least one block shares t or more points with it. With no
    // blocks the inner loop never runs, so all C(v, m) sets are uncovered.
    WheelCheck check;
    for (const std::vector<int>& set : AllSubsets(v, m)) {
        ++check.sets;
        bool covered = false;
        for (const uint64_t block : blocks) {
            const std::vector<int> points = PointsOf(block);
            int shared = 0;
            for (const int p : set)
                shared += std::count(points.begin(), points.end(), p) > 0;
            covered = covered || shared >= t;
        }
        if (!covered) {
            // The post-increment makes the condition true for the first uncovered set only, so the
            // example is the lexicographically first one. The tests compare it bit for bit with
            // the one from VerifyWheel, which therefore has to pick the same set.
            if (check.uncovered++ == 0)
                for (const int p : set)
                    check.example |= uint64_t{1} << p;
        }
    }
    return check;
}

// Draws points until k different ones are in; a repeated point leaves the set unchanged and is
// simply drawn again. Needs k <= n <= 64, since with k > n the loop would never end.
uint64_t RandomSet(Random& random, int n, int k) {
    uint64_t set = 0;
    while (std::popcount(set) < k)
        set |= uint64_t{1} << random.Below(static_cast<uint64_t>(n));
    return set;
}

TEST(WheelsTest, BoundsOfKnownDesigns) {
    struct Row {
        WheelProblem problem;
        uint64_t bound;
    };
    // In the rows with t = m the bound is a chain of rounded-up quotients, worked from the inside
    // out. For 9, 6, 3, 3: ceil(7 / 4) = 2, then ceil(8 * 2 / 5) = 4, then ceil(9 * 4 / 6) = 6.
    const Row rows[] = {
        {{9, 6, 3, 3}, 6},    {{10, 6, 3, 3}, 7},  {{12, 6, 3, 3}, 14}, {{14, 5, 3, 3}, 37},
        {{18, 6, 4, 4}, 204}, {{22, 6, 3, 3}, 77}, {{8, 4, 3, 3}, 14},  {{10, 4, 3, 3}, 30},
        {{7, 3, 2, 2}, 7},    {{6, 6, 6, 6}, 1},   {{5, 3, 1, 1}, 2},  // ceil(5 / 3)
        {{12, 6, 3, 4}, 4},  // C(12,4) = 495 over 20*15 + 15*6 + 6*1 + ... = 396 ones
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.problem.v) + "," + std::to_string(row.problem.k) + "," +
                     std::to_string(row.problem.t) + "," + std::to_string(row.problem.m));
        EXPECT_EQ(SchoenheimBound(row.problem), row.bound);
    }
    EXPECT_EQ(Binomial(52, 6), 20358520u);
    // The result fits in 64 bits, but multiplying C(80, 19) by 61 before dividing by 20 gives
    // about 7.1e19, which does not. The row checks that intermediate products are handled too.
    EXPECT_EQ(Binomial(80, 20), 3535316142212174320u);
    EXPECT_EQ(Binomial(5, 6), 0u);
}

TEST(WheelsTest, VerificationAgreesWithBruteForce) {
    // The fixed seed makes the 150 rounds the same on every run, so a failure can be repeated from
    // its trace.
    Random random(11);
    for (int round = 0; round < 150; ++round) {
        // v runs from 4 to 11, so a round has at most C(11, 5) = 462 sets and the oracle stays
        // quick. k and m are drawn independently up to v, so m > k and even t > k occur; in the
        // latter case no block can cover anything and every set must be reported.
        const int v = 4 + static_cast<int>(random.Below(8));
        const int k = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(v)));
        const int m = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(v)));
        const int t = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(m)));
        // Between 0 and 11 blocks, so the empty wheel is among the cases. The blocks are drawn
        // independently and may repeat.
        std::vector<uint64_t> blocks(random.Below(12));
        for (uint64_t& block : blocks)
            block = RandomSet(random, v, k);
        SCOPED_TRACE("v " + std::to_string(v) + " k " + std::to_string(k) + " t " +
                     std::to_string(t) + " m " + std::to_string(m));
        const WheelCheck fast = VerifyWheel(v, t, m, blocks);
        const WheelCheck brute = BruteCheck(v, t, m, blocks);
        EXPECT_EQ(fast.sets, brute.sets);
        EXPECT_EQ(fast.uncovered, brute.uncovered);
        EXPECT_EQ(fast.example, brute.example);
    }
}

TEST(WheelsTest, SteinerSystemsAreReachedAndEveryTicketIsNeeded) {
    // S(3,4,8) and S(3,4,10) meet the bound: 14 and 30 tickets. With one
    // block removed, exactly its C(4, 3) = 4 triples are uncovered.
    for (const WheelProblem problem : {WheelProblem{8, 4, 3, 3}, WheelProblem{10, 4, 3, 3}}) {
        SCOPED_TRACE(problem.v);
        const WheelResult wheel = GenerateWheel(problem, {.seconds = 30, .seed = 3});
        // A wheel at the bound covers each triple exactly once: 14 * 4 = 56 = C(8, 3) and 30 * 4 =
        // 120 = C(10, 3). That is why the loop below can expect a fixed number of uncovered
        // triples whichever block is dropped.
        EXPECT_EQ(wheel.blocks.size(), SchoenheimBound(problem));
        EXPECT_TRUE(VerifyWheel(problem.v, 3, 3, wheel.blocks).Holds());
        for (size_t drop = 0; drop < wheel.blocks.size(); ++drop) {
            std::vector<uint64_t> fewer = wheel.blocks;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(drop));
            const WheelCheck check = VerifyWheel(problem.v, 3, 3, fewer);
            EXPECT_EQ(check.uncovered, 4u);
            EXPECT_EQ(check.uncovered, BruteCheck(problem.v, 3, 3, fewer).uncovered);
            // The uncovered triples all lie inside the dropped block, so the example must share
            // all three of its points with it.
            EXPECT_EQ(std::popcount(check.example & wheel.blocks[drop]), 3);
        }
    }
}

TEST(WheelsTest, TheWittDesignAndItsDerivedSystemsAreKnown) {
    // S(5,8,24), S(4,7,23), S(3,6,22), S(2,5,21): 759, 253, 77 and 21 blocks.
    for (const auto& [problem, size] :
         {std::pair{WheelProblem{24, 8, 5, 5}, 759u}, std::pair{WheelProblem{23, 7, 4, 4}, 253u},
          std::pair{WheelProblem{22, 6, 3, 3}, 77u}, std::pair{WheelProblem{21, 5, 2, 2}, 21u}}) {
        SCOPED_TRACE(problem.v);
        const WheelResult wheel = GenerateWheel(problem, {.seconds = 5, .seed = 2});
        EXPECT_EQ(wheel.blocks.size(), size);
        // Equality with the bound means that no smaller wheel exists, so the expected size is the
        // optimum and not just a good result.
        EXPECT_EQ(SchoenheimBound(problem), size);
        EXPECT_TRUE(VerifyWheel(problem.v, problem.t, problem.m, wheel.blocks).Holds());
    }
}

TEST(WheelsTest, TheIssuesOptimalSizesAreReached) {
    // These sizes lie above the Schoenheim bounds of the same problems, which are 6, 7 and 14 in
    // BoundsOfKnownDesigns. Reaching the bound therefore cannot serve as the goal here, and the
    // wanted size is passed as the target.
    for (const auto& [problem, size] :
         {std::pair{WheelProblem{9, 6, 3, 3}, 7u}, std::pair{WheelProblem{10, 6, 3, 3}, 10u},
          std::pair{WheelProblem{12, 6, 3, 3}, 15u}}) {
        SCOPED_TRACE(problem.v);
        const WheelResult wheel =
            GenerateWheel(problem, {.seconds = 20, .seed = 1, .target = size});
        EXPECT_EQ(wheel.blocks.size(), size);
        EXPECT_TRUE(VerifyWheel(problem.v, problem.t, problem.m, wheel.blocks).Holds());
    }
}

TEST(WheelsTest, GeneratedWheelsHoldTheirGuarantee) {
    Random random(5);
    for (uint64_t round = 0; round < 60; ++round) {
        WheelProblem p;
        // Each value is drawn within the one before it, so 1 <= t <= m <= k <= v holds in every
        // round, with v from 3 to 14 and k at most 7. The ASSERT below stops the test if the rules
        // of WheelProblemError ever become narrower than these ranges.
        p.v = 3 + static_cast<int>(random.Below(12));
        p.k = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(std::min(p.v, 7))));
        p.m = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(p.k)));
        p.t = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(p.m)));
        ASSERT_EQ(WheelProblemError(p), "");
        SCOPED_TRACE("v " + std::to_string(p.v) + " k " + std::to_string(p.k) + " t " +
                     std::to_string(p.t) + " m " + std::to_string(p.m));
        // The tiny budget is deliberate: the guarantee has to hold however little time the search
        // gets. The round number is the seed, so 60 different seeds are used.
        const WheelResult wheel = GenerateWheel(p, {.seconds = 0.02, .seed = round});
        // Checked by the oracle and not by VerifyWheel, so a mistake the generator might share
        // with the fast check would still show.
        EXPECT_TRUE(BruteCheck(p.v, p.t, p.m, wheel.blocks).Holds());
        EXPECT_GE(wheel.blocks.size(), SchoenheimBound(p));
        for (const uint64_t block : wheel.blocks)
            EXPECT_EQ(std::popcount(block), p.k);
        // The greedy wheel has to hold the guarantee by itself, without any search after it.
        EXPECT_TRUE(BruteCheck(p.v, p.t, p.m, GreedyWheel(p, round)).Holds());
    }
}

// Under AddressSanitizer the work of a budget takes many times its seconds,
// and the clock ends a search at twice them: what it finds then is the
// clock's, not the seed's alone.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlowBuild = true;
#else
// An ordinary constant, so the code that depends on it is compiled in both builds. When it is
// true, the seed test keeps only its first problem and the test of the search for Steiner systems
// is skipped.
constexpr bool kSlowBuild = false;
#endif

TEST(WheelsTest, TheSameSeedGivesTheSameWheel) {
    // The last two go through the searches over orbits too (3 if 4 with
    // the sets counted by orbit).
    std::vector<WheelProblem> problems{{16, 6, 3, 3}, {18, 6, 4, 4}, {20, 6, 3, 4}};
    // Only the 16-number problem remains in a slow build, where the other two could be ended by
    // the clock and then differ between two runs.
    if (kSlowBuild) problems.resize(1);
    for (const WheelProblem p : problems) {
        SCOPED_TRACE(p.v);
        const WheelResult a = GenerateWheel(p, {.seconds = 0.3, .seed = 42});
        const WheelResult b = GenerateWheel(p, {.seconds = 0.3, .seed = 42});
        // Comparing the vectors checks the order of the tickets as well as the tickets themselves.
        EXPECT_EQ(a.blocks, b.blocks);
        EXPECT_TRUE(VerifyWheel(p.v, p.t, p.m, a.blocks).Holds());
    }
}

TEST(WheelsTest, WheelsOfOrbitsHoldTheirGuarantee) {
    // Cases whose greedy start is large enough for the groups (cyclic,
    // with fixed points, two or three cycles, translations of Z_2^4 and
    // Z_3^2, x -> a x + b mod 17 and 19), t = m and t < m: every wheel
    // checked directly, no ticket twice.
    for (const WheelProblem p :
         {WheelProblem{18, 6, 4, 4}, WheelProblem{16, 5, 3, 3}, WheelProblem{17, 5, 3, 4},
          WheelProblem{20, 7, 3, 3}, WheelProblem{9, 3, 2, 2}, WheelProblem{19, 6, 2, 3},
          WheelProblem{11, 4, 3, 3}}) {
        SCOPED_TRACE("v " + std::to_string(p.v) + " k " + std::to_string(p.k) + " t " +
                     std::to_string(p.t) + " m " + std::to_string(p.m));
        const WheelResult wheel = GenerateWheel(p, {.seconds = 0.5, .seed = 7});
        EXPECT_TRUE(VerifyWheel(p.v, p.t, p.m, wheel.blocks).Holds());
        EXPECT_GE(wheel.blocks.size(), SchoenheimBound(p));
        // Strictly smaller than the greedy wheel of the same seed: this shows that the search
        // improved on its start, which the guarantee alone would not.
        EXPECT_LT(wheel.blocks.size(), GreedyWheel(p, 7).size());
        for (const uint64_t block : wheel.blocks)
            EXPECT_EQ(std::popcount(block), p.k);
        // adjacent_find compares neighbours only, so it finds every repeated ticket only if equal
        // ones stand next to each other, as they do in a sorted list.
        EXPECT_EQ(std::adjacent_find(wheel.blocks.begin(), wheel.blocks.end()), wheel.blocks.end());
    }
}

TEST(WheelsTest, TheSearchOverOrbitsReachesSteinerSystems) {
    // S(3,5,17) and the inversive plane S(3,6,26) (130 blocks) are unions
    // of orbits of a cyclic group of order 17 and 26; the plain annealing
    // alone stays far above 130 (185 in 60 s). The search ends at the bound:
    // S(3,6,26) after a tenth of the budget.
    if (kSlowBuild) GTEST_SKIP() << "the clock ends the search under AddressSanitizer";
    // Both sizes are again C(v, 3) / C(k, 3): 680 / 10 = 68 and 2600 / 20 = 130. For v = 17 this
    // makes 4 orbits of 17 blocks.
    for (const auto& [problem, size] :
         {std::pair{WheelProblem{17, 5, 3, 3}, 68u}, std::pair{WheelProblem{26, 6, 3, 3}, 130u}}) {
        SCOPED_TRACE(problem.v);
        const WheelResult wheel = GenerateWheel(problem, {.seconds = 60, .seed = 1});
        EXPECT_EQ(wheel.blocks.size(), size);
        EXPECT_EQ(SchoenheimBound(problem), size);
        EXPECT_TRUE(VerifyWheel(problem.v, problem.t, problem.m, wheel.blocks).Holds());
    }
}

TEST(WheelsTest, CancelGivesTheBestSoFarAndProgressFalls) {
    const WheelProblem p{18, 6, 3, 3};
    std::atomic<bool> cancel{false};
    std::vector<int> bests;
    const WheelResult wheel =
        GenerateWheel(p, {.seconds = 60, .seed = 1}, &cancel, [&](const WheelProgress& progress) {
            bests.push_back(progress.best);
            // The flag is raised from inside the callback, while the search is running. Further
            // reports may still arrive before the search sees it, which is why the check below
            // asks for at least five and not exactly five.
            if (bests.size() == 5) cancel = true;
        });
    EXPECT_TRUE(wheel.cancelled);
    // An ASSERT and not an EXPECT, because bests.back() below is undefined on an empty vector.
    ASSERT_GE(bests.size(), 5u);
    // Read backwards the sizes must never fall, so in the order of the reports they never rise.
    // Two equal reports in a row are allowed.
    EXPECT_TRUE(std::is_sorted(bests.rbegin(), bests.rend()));
    // The last reported size must be that of the returned wheel, so an improvement may not be
    // returned without being reported, nor reported and then lost.
    EXPECT_EQ(static_cast<int>(wheel.blocks.size()), bests.back());
    EXPECT_TRUE(VerifyWheel(18, 3, 3, wheel.blocks).Holds());
}

TEST(WheelsTest, ACancelDuringTheGreedyStartStillGivesAWheel) {
    // 3 if 6 on 30 numbers: the greedy start alone takes a while.
    const WheelProblem p{30, 6, 3, 6};
    // The flag is set before the call, so cancelling is already asked for when the first ticket is
    // chosen. The result must still be a complete wheel with full tickets and not a partial one.
    std::atomic<bool> cancel{true};
    const WheelResult wheel = GenerateWheel(p, {.seconds = 60, .seed = 1}, &cancel);
    EXPECT_TRUE(wheel.cancelled);
    EXPECT_TRUE(VerifyWheel(30, 3, 6, wheel.blocks).Holds());
    for (const uint64_t block : wheel.blocks)
        EXPECT_EQ(std::popcount(block), 6);
}

TEST(WheelsTest, ProblemsOutsideTheRulesAreRefused) {
    // Each refused problem breaks one rule and keeps the others, so a missing rule shows up in its
    // own line. The 64-number case is in order as to t, m, k and v; only its 621216192 sets are
    // too many.
    EXPECT_NE(WheelProblemError({10, 6, 4, 3}), "");  // t > m
    EXPECT_NE(WheelProblemError({10, 6, 3, 7}), "");  // m > k
    EXPECT_NE(WheelProblemError({5, 6, 3, 3}), "");   // k > v
    EXPECT_NE(WheelProblemError({10, 6, 0, 3}), "");  // t = 0
    EXPECT_NE(WheelProblemError({64, 7, 4, 7}), "");  // C(64, 7) sets
    EXPECT_EQ(WheelProblemError({30, 7, 4, 4}), "");
}

// The oracle: every draw of k of n, each ticket compared number by number.
std::vector<uint64_t> PlainCoverage(int n, int k, const std::vector<uint64_t>& tickets) {
    // Entry i counts the draws whose best ticket has i numbers right, from 0 to k. Without tickets
    // best stays 0, so all draws land in entry 0.
    std::vector<uint64_t> counts(static_cast<size_t>(k) + 1, 0);
    for (const std::vector<int>& draw : AllSubsets(n, k)) {
        int best = 0;
        for (const uint64_t ticket : tickets) {
            int shared = 0;
            for (const int x : draw)
                shared += static_cast<int>(ticket >> x & 1);
            best = std::max(best, shared);
        }
        // Outside the ticket loop, so a draw is counted once, at its best ticket, however many
        // tickets match it. The entries therefore add up to C(n, k).
        ++counts[static_cast<size_t>(best)];
    }
    return counts;
}

TEST(WheelsTest, CoverageAgreesWithAPlainEnumeration) {
    Random random(9);
    struct Row {
        int n, k;
        size_t tickets;
    };
    // The sizes 63, 64, 65 and 130 lie around multiples of 64, where a count that packs tickets
    // into 64-bit words would go wrong first. The other rows take no ticket, one ticket, one
    // number per ticket, and 9 of 9, where all tickets are equal and there is a single draw.
    const Row rows[] = {{10, 3, 0},  {10, 3, 1},   {12, 4, 63}, {14, 5, 64},
                        {16, 6, 65}, {18, 5, 130}, {20, 1, 7},  {9, 9, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.n) + " " + std::to_string(row.k) + " " +
                     std::to_string(row.tickets));
        std::vector<uint64_t> tickets;
        for (size_t i = 0; i < row.tickets; ++i)
            tickets.push_back(RandomSet(random, row.n, row.k));
        const std::vector<uint64_t> expected = PlainCoverage(row.n, row.k, tickets);
        EXPECT_EQ(*CountCoverage(row.n, row.k, tickets), expected);
        // The slower library count is held to the same oracle, so both implementations must agree
        // with it and so with each other.
        EXPECT_EQ(CountCoveragePlain(row.n, row.k, tickets), expected);
        uint64_t total = 0;
        for (const uint64_t c : expected)
            total += c;
        // This checks the oracle itself: every draw of the game must have been counted exactly
        // once.
        EXPECT_EQ(total, Binomial(row.n, row.k));
    }
}

// The oracle of a game with a second pool: every main draw and every bonus
// draw (of 0..m - 1, or m = 0: of the n - k main numbers not drawn), each
// ticket compared number by number; the best by main, then bonus numbers.
std::vector<uint64_t> PlainBonusCoverage(int n, int k, int j, int m,
                                         const std::vector<uint64_t>& mainTickets,
                                         const std::vector<uint64_t>& bonusTickets) {
    // One entry per pair of main and bonus numbers, in rows of j + 1. With j = 2 the pair 3+1 is
    // entry 3 * 3 + 1 = 10; for k = 5 there are 6 * 3 = 18 entries.
    std::vector<uint64_t> counts(static_cast<size_t>((k + 1) * (j + 1)), 0);
    for (const std::vector<int>& draw : AllSubsets(n, k)) {
        // The main numbers not drawn, ascending. They are needed when m = 0, where the bonus
        // numbers come from what is left of the main pool and so depend on the draw.
        std::vector<int> left;
        for (int x = 0; x < n; ++x)
            if (std::find(draw.begin(), draw.end(), x) == draw.end()) left.push_back(x);
        for (const std::vector<int>& picks : AllSubsets(m > 0 ? m : n - k, j)) {
            std::vector<int> bonus = picks;
            // With m = 0 the picks are positions in left, not numbers. After the draw 0 1 2 3 of
            // 10, left is 4 to 9 and position 0 stands for the number 4.
            if (m == 0)
                for (int& x : bonus)
                    x = left[static_cast<size_t>(x)];
            std::pair<int, int> best{0, 0};
            for (size_t t = 0; t < mainTickets.size(); ++t) {
                // The two ticket vectors run in parallel: entry t of each belongs to the same
                // ticket, so both need the same length.
                std::pair<int, int> shared{0, 0};
                for (const int x : draw)
                    shared.first += static_cast<int>(mainTickets[t] >> x & 1);
                for (const int x : bonus)
                    shared.second += static_cast<int>(bonusTickets[t] >> x & 1);
                // Pairs compare by their first member and by the second only on a tie, so (2, 0)
                // beats (1, 2). Taking the two maxima separately could report a pair that no
                // single ticket has.
                best = std::max(best, shared);
            }
            ++counts[static_cast<size_t>(best.first * (j + 1) + best.second)];
        }
    }
    return counts;
}

TEST(WheelsTest, BonusCoverageAgreesWithAPlainEnumeration) {
    Random random(12);
    struct Row {
        int n, k, j, m;
        size_t tickets;
    };
    // The columns are n, k, j, m and the number of tickets. In 7, 6, 1, 0 a single number is left
    // after the main draw, so the bonus number is forced; in 8, 2, 5, 0 five of the six left are
    // drawn.
    const Row rows[] = {{12, 5, 2, 5, 0}, {12, 5, 2, 5, 1},  {12, 5, 2, 5, 9},  {12, 5, 2, 5, 70},
                        {10, 4, 1, 0, 1}, {10, 4, 1, 0, 12}, {10, 4, 2, 0, 40}, {9, 3, 3, 7, 20},
                        {8, 2, 5, 0, 6},  {11, 1, 1, 4, 5},  {7, 6, 1, 0, 3},   {10, 3, 1, 2, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.n) + " " + std::to_string(row.k) + " " +
                     std::to_string(row.j) + " " + std::to_string(row.m) + " " +
                     std::to_string(row.tickets));
        std::vector<uint64_t> mainTickets;
        std::vector<uint64_t> bonusTickets;
        for (size_t i = 0; i < row.tickets; ++i) {
            mainTickets.push_back(RandomSet(random, row.n, row.k));
            uint64_t bonus = 0;
            // A ticket's bonus numbers of the main pool are not its main ones.
            while (std::popcount(bonus) < row.j) {
                // Drawn from the second pool if there is one, else from the main pool. The loop
                // ends only if enough numbers exist: j <= m, or j <= n - k when m = 0, which holds
                // in all rows.
                const int x = static_cast<int>(
                    random.Below(static_cast<uint64_t>(row.m > 0 ? row.m : row.n)));
                if (row.m == 0 && (mainTickets.back() >> x & 1)) continue;
                bonus |= uint64_t{1} << x;
            }
            bonusTickets.push_back(bonus);
        }
        const std::vector<uint64_t> expected =
            PlainBonusCoverage(row.n, row.k, row.j, row.m, mainTickets, bonusTickets);
        EXPECT_EQ(*CountBonusCoverage(row.n, row.k, row.j, row.m, mainTickets, bonusTickets),
                  expected);
        uint64_t total = 0;
        for (const uint64_t c : expected)
            total += c;
        // Main draws times bonus draws: 792 * 10 = 7920 for 12, 5, 2, 5, and with m = 0 the bonus
        // draws come from the n - k left, 210 * 6 = 1260 for 10, 4, 1, 0.
        EXPECT_EQ(total, *BonusGameDraws(row.n, row.k, row.j, row.m));
    }
    // The best ticket is the one with most main numbers even when another
    // shares more bonus numbers: 1 2 + 1 against 3 4 + 2 in 2 of 4, 1 of 2.
    // Draw 1 2: 2+1 or 2+0; draws 1 3, 1 4, 2 3, 2 4: 1+1 for either bonus;
    // draw 3 4: 2+1 or 2+0.
    EXPECT_EQ(*CountBonusCoverage(4, 2, 1, 2, {0b0011, 0b1100}, {0b01, 0b10}),
              (std::vector<uint64_t>{0, 0, 0, 8, 2, 2}));
    // C(64, 32) is about 1.8e18 and C(64, 5) is 7624512, so the product does not fit in 64 bits
    // and no value is returned instead of a wrapped one.
    EXPECT_FALSE(BonusGameDraws(64, 32, 5, 64).has_value());
}

TEST(WheelsTest, NumberListsAndTicketFiles) {
    std::string error;
    // Ranges, commas and spaces may be mixed; the repeated 7 is kept once and the result is
    // ascending.
    EXPECT_EQ(ParseWheelNumbers("1-4, 9 7,7", error)->numbers,
              (std::vector<int>{1, 2, 3, 4, 7, 9}));
    // 0 and 100 are numbers out of range, 5-3 runs downwards, 1- has no end, and 3x starts as a
    // number but does not end as one.
    for (const char* wrong : {"", "0", "100", "5-3", "1-", "a", "3x"}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(ParseWheelNumbers(wrong, error));
        EXPECT_NE(error, "");
    }
    // The comment line and the empty line are skipped, the carriage return before the last newline
    // is ignored, and each ticket comes back sorted whatever its order in the file.
    const WheelTickets file = ReadWheelTickets("# a wheel\n3 1 2\n\n4,5 6\r\n");
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.tickets, (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(NumbersUsed(file.tickets).numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(ReadWheelTickets("1 2 3\n1 2\n").error, "");  // sizes differ
    EXPECT_NE(ReadWheelTickets("1 2 2\n").error, "");       // a repeat
    EXPECT_NE(ReadWheelTickets("# nothing\n").error, "");   // no tickets
    const WheelNumbers numbers{{3, 8, 20}};
    // A block holds positions in the list, not the numbers themselves: 8 is at position 1 and 20
    // at position 2, giving 2 + 4 = 6. NumbersOf goes the other way, from 5 = 1 + 4 to positions 0
    // and 2. The 9 has no position, so its block has no value.
    EXPECT_EQ(numbers.BlockOf({8, 20}), 6u);
    EXPECT_FALSE(numbers.BlockOf({8, 9}));
    EXPECT_EQ(numbers.NumbersOf(5), (std::vector<int>{3, 20}));
}

// Runs a command line in-process and keeps what it writes to out and err. Run clears both streams
// first, so they hold the last command only, and a test that needs earlier output must copy it
// before the next Run.
struct WheelCommandTest : TempFolderTest {
    std::ostringstream out;
    std::ostringstream err;

    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        const CommandLine line = ParseCommandLine(args);
        // A line that does not parse gives status 2 with the error and the usage text in err, and
        // the command itself is never started.
        if (!line.error.empty()) {
            err << line.error << '\n' << UsageText();
            return 2;
        }
        return RunWheelCommand(line, out, err);
    }
    std::string Path(const char* name) const { return (folder / name).string(); }
};

TEST_F(WheelCommandTest, WheelPrintsVerifiedTicketsAndTheSummary) {
    ASSERT_EQ(Run({"--wheel", "8", "--guarantee", "3/3", "--k", "4", "--numbers", "2-5,11-14",
                   "--seed", "7", "--seconds", "20"}),
              0);
    // Copied because the --verify-wheel run below clears out.
    const std::string tickets = out.str();
    // The count covers the whole of out: tickets and nothing else. The summary goes to err, so the
    // output can be saved and read back as a tickets file, as is done next.
    EXPECT_EQ(std::count(tickets.begin(), tickets.end(), '\n'), 14);
    EXPECT_EQ(err.str(), "14 tickets; 3 if 3 on 8 numbers; verified; lower bound 14\n");
    Write(Path("w.txt"), tickets);
    EXPECT_EQ(Run({"--verify-wheel", Path("w.txt"), "--guarantee", "3/3"}), 0);
    EXPECT_EQ(out.str(), "holds\n");
    // The tickets are a tickets file of single spaces, numbers ascending.
    const WheelTickets read = ReadWheelTickets(tickets);
    ASSERT_EQ(read.error, "");
    // The reader sorts and accepts several separators, so reading alone would not show how the
    // tickets were printed. Writing them again in the strict form and comparing with the output
    // does.
    std::string again;
    for (const std::vector<int>& ticket : read.tickets) {
        for (size_t i = 0; i < ticket.size(); ++i)
            again.append(i ? " " : "").append(std::to_string(ticket[i]));
        again += '\n';
    }
    EXPECT_EQ(again, tickets);
    EXPECT_EQ(NumbersUsed(read.tickets).numbers, (std::vector<int>{2, 3, 4, 5, 11, 12, 13, 14}));
}

TEST_F(WheelCommandTest, VerifyTellsTheFirstUncoveredSet) {
    // 1 2 3 4 and 1 5 6 7 over 1..8, 2 if 3: no set with 1 fails (its two
    // others would both be 8); the first that meets each ticket in one
    // number at most is 2 5 8.
    Write(Path("t.txt"), "1 2 3 4\n1 5 6 7\n");
    // Status 1 is for a check that ran and failed; a wrong command line gives 2. The numbers have
    // to be given because 8 is on no ticket and could not be learned from the file.
    EXPECT_EQ(Run({"--verify-wheel", Path("t.txt"), "--guarantee", "2/3", "--numbers", "1-8"}), 1);
    // Bit p stands for the number p + 1: 0b1111 is 1 2 3 4 and 0b1110001 is 1 5 6 7. The uncovered
    // sets are 8 with one of 2 3 4 and one of 5 6 7, so 3 * 3 = 9 of the C(8, 3) = 56.
    const WheelCheck brute = BruteCheck(8, 2, 3, {0b1111, 0b1110001});
    std::string example;
    for (const int p : PointsOf(brute.example))
        example.append(example.empty() ? "" : " ").append(std::to_string(p + 1));
    EXPECT_EQ(out.str(), "fails: " + std::to_string(brute.uncovered) +
                             " of 56 sets of 3 numbers meet no ticket in 2 numbers; for example: " +
                             example + "\n");
    EXPECT_EQ(example, "2 5 8");
}

TEST_F(WheelCommandTest, WrongCommandLinesExitWithTwo) {
    Write(Path("t.txt"), "1 2 3 4 5 6\n");
    // Some lines are wrong in themselves, such as 4/3, a missing guarantee or zero seconds. Others
    // disagree with their data, such as nine numbers for a wheel of ten or a list 1-5 for a ticket
    // with a 6, or carry an option of another command.
    const std::vector<std::vector<std::string>> lines = {
        {"--wheel", "10", "--guarantee", "4/3"},
        {"--wheel", "10"},
        {"--wheel", "10", "--guarantee", "3"},
        {"--wheel", "10", "--guarantee", "3/3", "--numbers", "1-9"},
        {"--wheel", "10", "--guarantee", "3/3", "--seconds", "0"},
        {"--wheel", "0", "--guarantee", "1/1"},
        {"--wheel", "60", "--guarantee", "3/3"},  // more than 52 numbers
        {"--wheel", "10", "--guarantee", "3/3", "--as-of", "5"},
        {"--verify-wheel", Path("t.txt")},
        {"--verify-wheel", Path("t.txt"), "--guarantee", "3/3", "--numbers", "1-5"},
        {"--coverage", Path("t.txt"), "--game", "20x80"},
        {"--check", Path("t.txt"), "--seed", "1"},
        {"--coverage", Path("t.txt"), "--guarantee", "3/3"},
    };
    for (const std::vector<std::string>& args : lines) {
        // Every line has at least two arguments, but one has no third, hence the size test.
        SCOPED_TRACE(args[0] + " " + args[1] + " " + (args.size() > 2 ? args[2] : ""));
        EXPECT_EQ(Run(args), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("Error - "), std::string::npos);
    }
    // Run again because err now holds the message of the last line of the loop.
    Run({"--check", Path("t.txt"), "--seed", "1"});
    EXPECT_NE(err.str().find("--seed goes with --generate or --wheel only!"), std::string::npos);
    // A tickets file that cannot be read is a failure of the command and not a wrong command line,
    // so the status is 1.
    EXPECT_EQ(Run({"--verify-wheel", Path("none.txt"), "--guarantee", "3/3"}), 1);
}

TEST_F(WheelCommandTest, CoverageCountsEveryDrawOfTheGame) {
    // 3 of 10: the tickets 1 2 3 and 4 5 6.
    Write(Path("t.txt"), "1 2 3\n4 5 6\nnot a ticket\n");
    // The third line of the file is no ticket, yet the status stays 0: the two good tickets are
    // counted and the bad line is named in err by its number.
    ASSERT_EQ(Run({"--coverage", Path("t.txt"), "--game", "3x10"}), 0);
    const std::vector<uint64_t> counts = PlainCoverage(10, 3, {0b111, 0b111000});
    EXPECT_EQ(out.str(), "3\t" + std::to_string(counts[3]) + "\n2\t" + std::to_string(counts[2]) +
                             "\n1\t" + std::to_string(counts[1]) + "\n0\t" +
                             std::to_string(counts[0]) + "\n");
    // Of the 120 draws, 2 are a ticket itself and 2 * 3 * 7 = 42 share two numbers with one. With
    // the 4 that miss both tickets, 72 remain for one number.
    EXPECT_EQ(counts[3], 2u);
    EXPECT_EQ(counts[0], 4u);  // C(4, 3): 7..10 only
    EXPECT_NE(err.str().find("incorrect lines: 3"), std::string::npos);
}

TEST_F(WheelCommandTest, CoverageOfAGameWithASecondPoolCountsPairs) {
    struct Row {
        const char* game;
        const char* tickets;
        int n, k, j, m;
        std::vector<uint64_t> mainTickets, bonusTickets;
    };
    // The masks are the tickets written by hand, with bit p for the number p + 1: 0xF80 is 8 to 12
    // and 0b11000 is 4 and 5. The line without bonus numbers has no mask, since it must not count.
    // In the +1 game the bonus is a main number, so 0x10 is the 5.
    const Row rows[] = {
        {"5x12+2x5",
         "1 2 3 4 5 + 1 2\n8 9 10 11 12 + 4 5\n1 2 3 4 5\n",
         12,
         5,
         2,
         5,
         {0x1F, 0xF80},
         {0b11, 0b11000}},
        {"4x10+1", "1 2 3 4 + 5\n# mine\n7 8 9 10 + 1\n", 10, 4, 1, 0, {0xF, 0x3C0}, {0x10, 0x1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.game);
        Write(Path("t.txt"), row.tickets);
        ASSERT_EQ(Run({"--coverage", Path("t.txt"), "--game", row.game}), 0);
        const std::vector<uint64_t> counts =
            PlainBonusCoverage(row.n, row.k, row.j, row.m, row.mainTickets, row.bonusTickets);
        std::string expected;
        // The expected lines run from the best pair to the worst, main numbers first: 5+2, 5+1,
        // 5+0, 4+2 and so on, down to 0+0. Pairs with a count of zero are listed too.
        for (int i = row.k; i >= 0; --i)
            for (int b = row.j; b >= 0; --b) {
                expected.append(std::to_string(i)).append("+").append(std::to_string(b));
                expected.append("\t")
                    .append(std::to_string(counts[static_cast<size_t>(i * (row.j + 1) + b)]))
                    .append("\n");
            }
        EXPECT_EQ(out.str(), expected);
        out.str("");
        err.str("");
    }
    // A second pool too large to count draw by draw.
    Write(Path("t.txt"), "1 2 3 4 5 6 + 1\n");
    // C(49, 6) * 20 = 279676320 draws. The file is in order, but the game is refused with status 2
    // like a wrong command line.
    EXPECT_EQ(Run({"--coverage", Path("t.txt"), "--game", "6x49+1x20"}), 2);
    EXPECT_NE(err.str().find("draws, too many to count one by one!"), std::string::npos);
}

}  // namespace
}  // namespace analyzer
