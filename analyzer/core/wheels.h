// Wheels (abbreviated systems): tickets over the player's v chosen numbers
// with a guarantee "t if m": whenever m of the drawn numbers are among the
// chosen ones, some ticket holds at least t of them. A wheel "t if t" of
// tickets of k numbers is a covering design C(v, k, t).
//
// Inside this file the chosen numbers are the points 0..v - 1 and a ticket
// (a block) is a 64-bit set, bit p for point p; WheelNumbers maps points to
// the player's numbers and back.
//
//     const WheelProblem problem{.v = 10, .k = 6, .t = 3, .m = 3};
//     const WheelResult wheel = GenerateWheel(problem, {.seconds = 10, .seed = 1});
//     VerifyWheel(problem.v, problem.t, problem.m, wheel.blocks).Holds();  // true
//     SchoenheimBound(problem);                                            // 10
//
// The generator (GenerateWheel) is simulated annealing over a fixed number
// of blocks, as Nurmela and Östergård describe it for covering designs:
// the cost is the number of m-sets that no block meets in t points; a move
// takes an uncovered m-set S at random and a block B that meets S in t - 1
// points (a bit set per point of the blocks holding it finds them; with
// none, the blocks nearest to S), tries a few swaps of one point of B
// outside S for one point of S outside B, and takes the best by the
// annealing's rule. A count per m-set of the blocks that cover it makes the
// cost of a move the sets it changes only: C(k - 1, t - 1) C(v - k - 1,
// m - t) on each side. The search starts from a known design where there
// is one (the Steiner systems derived from the Witt design S(5,8,24):
// S(4,7,23), S(3,6,22), S(2,5,21)), else from a greedy wheel (for t = m and
// up to 3,000,000 blocks the best block among all of them at each step);
// each time the cost reaches 0 the wheel is kept, the block whose removal
// uncovers fewest sets is dropped, and the annealing goes on with one block
// less, until the budget ends or the size reaches the lower bound.
//
// That plain annealing is given a tenth of the budget; the rest goes to
// rounds of a search over wheels invariant under a small group acting on
// the points (cyclic groups turning all points, all but one or two, or two
// or three cycles at once; the translations of Z_p^n, the maps x -> a x + b
// modulo a prime), where a wheel is a union of orbits of blocks: the same
// annealing over one block per orbit, the m-sets counted by orbit, which
// shrinks the space by the group's order. Each orbit wheel found is
// expanded, its blocks that no set needs removed, and the round ends with
// the plain annealing from the round's smallest orbit wheel (from its order
// it goes further than from the smaller wheels of the first tenth).
//
// The budget is work, not time: a fixed amount of moves per second asked,
// so that the same seed and the same seconds give the same wheel on every
// machine; the clock only stops a search that a slow (or busy) machine has
// not ended within ten times the seconds and five seconds more
// (WheelSettings::seconds): far enough that a loaded machine, or a build
// with sanitizers, still gives the same wheel.
//
// Plain C++.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace analyzer {

// Points a wheel can have, and the most m-sets the generator counts (a
// count and a place per set).
inline constexpr int kMaxWheelNumbers = 64;
inline constexpr uint64_t kMaxWheelSets = 12'000'000;

// A wheel's guarantee "t if m" over v numbers, tickets of k.
struct WheelProblem {
    int v = 0;
    int k = 0;
    int t = 0;
    int m = 0;
};

// What is wrong with the problem for GenerateWheel ("Error - ..."), or
// empty: 1 <= t <= m <= k, m <= v, k <= v <= kMaxWheelNumbers and at most
// kMaxWheelSets m-sets.
std::string WheelProblemError(const WheelProblem& problem);

// C(n, r); 0 when r < 0 or r > n. Exact up to the 64-bit range.
uint64_t Binomial(int n, int r);

// The lower bound printed beside a wheel's size. For t = m Schönheim's
// bound, L(v, k, t) = ceil(v / k * L(v - 1, k - 1, t - 1)), L(., ., 0) = 1;
// for t < m (Schönheim's recursion does not hold there) the counting bound:
// C(v, m) over the most m-sets one ticket can cover, rounded up.
uint64_t SchoenheimBound(const WheelProblem& problem);

// The result of checking a wheel over every m-set of its v points.
struct WheelCheck {
    uint64_t sets = 0;       // C(v, m)
    uint64_t uncovered = 0;  // the m-sets that meet no block in t points
    uint64_t example = 0;    // the first such set in lexicographic order (0: none)
    bool Holds() const { return uncovered == 0; }
};

// Checks blocks (sets of points 0..v - 1) against every m-set, directly:
// a set is covered when some block shares t of its points (popcount). It
// shares nothing with the generator's counts.
WheelCheck VerifyWheel(int v, int t, int m, const std::vector<uint64_t>& blocks);

struct WheelSettings {
    double seconds = 10;  // the budget (see above)
    uint64_t seed = 1;
    // Stop as soon as a wheel of this size or fewer is found (0: only at
    // the lower bound).
    size_t target = 0;
};

struct WheelProgress {
    int best = 0;           // the smallest wheel found so far (0: none yet)
    int trying = 0;         // the size the search works on now
    double fraction = 0.0;  // of the budget used
};

struct WheelResult {
    std::vector<uint64_t> blocks;  // the smallest wheel found, blocks ascending
    bool cancelled = false;        // cancel was set; blocks is the best so far
    double bestSeconds = 0;        // when the search found blocks, from its start
};

// The generator (see above). progress is called from the calling thread
// now and then and at every new best size; cancel ends the search early
// with the best wheel so far (the greedy wheel at the least; a greedy start
// cut short is completed the quick way, a block per set left). The problem
// must be valid (WheelProblemError empty).
WheelResult GenerateWheel(const WheelProblem& problem, const WheelSettings& settings,
                          const std::atomic<bool>* cancel = nullptr,
                          const std::function<void(const WheelProgress&)>& progress = {});

// The only greedy wheel, without the annealing (the search's start): for
// tests and the benchmark.
std::vector<uint64_t> GreedyWheel(const WheelProblem& problem, uint64_t seed);

// The player's numbers of a wheel: point p is numbers[p], ascending.
struct WheelNumbers {
    std::vector<int> numbers;

    // 1..v.
    static WheelNumbers Range(int v);
    // Points of a ticket's numbers; nothing when one is not a wheel number.
    std::optional<uint64_t> BlockOf(const std::vector<int>& ticket) const;
    // The numbers of a block, ascending.
    std::vector<int> NumbersOf(uint64_t block) const;
};

// A list of numbers as --numbers and the Wheels tab take it: whole numbers
// 1..99 separated by commas, spaces or TABs, and ranges "a-b"; ascending and
// without repeats in the result. Nothing and error set when it is wrong.
std::optional<WheelNumbers> ParseWheelNumbers(const std::string& text, std::string& error);

// A tickets file of wheel tickets: every correct line one ticket (numbers
// 1..99 separated by spaces, TABs or commas, all different); '#' lines and
// blank lines skipped. All tickets must have the same size.
struct WheelTickets {
    std::vector<std::vector<int>> tickets;  // each ascending
    std::string error;                      // "Error - ..." when the file is wrong
};
WheelTickets ReadWheelTickets(const std::string& text);

// The numbers the tickets use, ascending.
WheelNumbers NumbersUsed(const std::vector<std::vector<int>>& tickets);

// Exact coverage over a game of k of 1..n: counts[j] is the number of the
// C(n, k) draws in which the best ticket shares exactly j numbers, j =
// 0..k. tickets are sets of numbers 1..n (bit x - 1 for the number x, n <=
// 64). The fast count walks the draws in order keeping, for every depth of
// the walk, a bit-sliced count of the numbers each ticket shares (one bit
// of the count per plane, one ticket per bit); the last number of a draw
// then costs one AND per 64 tickets. Nothing when cancel is set meanwhile.
inline constexpr uint64_t kMaxCoverageDraws = 200'000'000;
std::optional<std::vector<uint64_t>> CountCoverage(int n, int k,
                                                   const std::vector<uint64_t>& tickets,
                                                   const std::atomic<bool>* cancel = nullptr);
// The same by a plain loop: every draw against every ticket.
std::vector<uint64_t> CountCoveragePlain(int n, int k, const std::vector<uint64_t>& tickets);

// Exact coverage over a game with a second pool: k of 1..n and j bonus
// numbers, of 1..m, or (m = 0) j more of 1..n different from the main ones.
// The best ticket of a draw is the one with the most main numbers shared,
// then, among those, the most bonus numbers shared; counts[i * (j + 1) + b]
// is the number of draws (main and bonus together) whose best ticket shares
// exactly i main and b bonus numbers. Ticket t is mainTickets[t] and
// bonusTickets[t] (bit x - 1 for the number x; n, m <= 64). The count walks
// the main draws and, per main draw, the bonus draws against the distinct
// bonus sets of its best tickets only, remembering the last results.
// Nothing when cancel is set meanwhile.
std::optional<std::vector<uint64_t>> CountBonusCoverage(int n, int k, int j, int m,
                                                        const std::vector<uint64_t>& mainTickets,
                                                        const std::vector<uint64_t>& bonusTickets,
                                                        const std::atomic<bool>* cancel = nullptr);
// The number of draws of such a game (C(n, k) C(m, j), or C(n, k) C(n - k, j)),
// or nothing above 2^64.
std::optional<uint64_t> BonusGameDraws(int n, int k, int j, int m);

// "43 tickets; 3 if 3 on 14 numbers; verified; lower bound 37".
std::string WheelSummary(const WheelProblem& problem, size_t tickets, uint64_t bound);

}  // namespace analyzer
