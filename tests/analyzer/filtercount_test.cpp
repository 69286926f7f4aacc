// The exact odds of filter sets: the table's parts against its own rules,
// the enumeration and the dynamic programme against brute force on small
// games (the four games' small ones and made-up games of any k and n),
// against each other on 6 of 52, against the exact laws on 20 of 80, and the
// sampling estimate against the exact count.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <vector>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/random.h"
#include "analyzer/stats/distributions.h"

namespace analyzer {
namespace {

// Every combination of k of 1..n, in lexicographic order.
template <typename Visit>
void ForEachCombination(int k, int n, Visit&& visit) {
    // Starts at the smallest combination, 1..k. The same buffer is advanced in place for the whole
    // walk, so a visitor that keeps a combination must copy it, as the callers here do.
    std::vector<uint8_t> c(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i)
        c[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    // Works like an odometer: the rightmost position i still below its maximum n - k + 1 + i goes
    // up by one, and the positions after it restart right behind it. With 3 of 5, after 1 4 5 the
    // last two positions are at their maxima 4 and 5, so the first becomes 2 and the rest follow:
    // 2 3 4.
    for (;;) {
        visit(std::span<const uint8_t>(c));
        int i = k - 1;
        while (i >= 0 && c[static_cast<size_t>(i)] == n - k + 1 + i)
            --i;
        // Each position is at its maximum, so the combination just visited was the last one, n - k
        // + 1..n.
        if (i < 0) return;
        ++c[static_cast<size_t>(i)];
        for (int j = i + 1; j < k; ++j)
            c[static_cast<size_t>(j)] = static_cast<uint8_t>(c[static_cast<size_t>(j - 1)] + 1);
    }
}

// The lookup's result is dereferenced without a check, so the name must be a shape the lookup can
// resolve.
const Game& GameNamed(std::string_view name) {
    return *common::GameOfShapeName(name);
}

// A random range over a random filter measure of the game (or "Shared with
// newest"), around the values combinations take, so that it cuts.
FilterRange RandomRange(const Game& game, Random& random, DrawNumbers sample) {
    const MeasureTable& table = MeasureTable::Of(game);
    const std::vector<const Measure*>& measures = table.CombinationMeasures();
    // One more outcome than there are measures: the extra index stands for "Shared with newest",
    // which is not in the measure table.
    const uint64_t pick = random.Below(measures.size() + 1);
    FilterRange range;
    range.measure =
        pick < measures.size() ? FilterMeasure(*measures[pick]) : FilterMeasure::SharedWithNewest();
    // The sample serves both as the combination and as the newest draw. For a table measure the
    // centre is the value of a real combination; for "Shared with newest" it is the full number of
    // drawn numbers, since the sample shares all of them with itself.
    const int centre = FilterValue(table, range, sample, sample);
    // Values with decimals are held scaled, an average of 49.50 as 4950, so they get a fixed wide
    // spread. Whole values get about a quarter of the centre, plus 1 so that Below is not handed
    // zero. A centre of 40 gives width 11, hence low in 30..40 and high in 40..50; a centre of 0
    // gives the range 0..0.
    const int width = range.measure.Decimals() > 0 ? 800 : 1 + centre / 4;
    range.low = std::max(0, centre - static_cast<int>(random.Below(static_cast<uint64_t>(width))));
    range.high = centre + static_cast<int>(random.Below(static_cast<uint64_t>(width)));
    return range;
}

// A random combination of the game, ascending.
std::vector<uint8_t> RandomCombination(int k, int n, Random& random) {
    // A shuffle stopped after k steps: step i swaps into place i one of the n - i numbers not yet
    // fixed, so the first k are distinct. The numbers are bytes, so n must stay within 255.
    std::vector<uint8_t> pool(static_cast<size_t>(n));
    std::iota(pool.begin(), pool.end(), 1);
    for (int i = 0; i < k; ++i)
        std::swap(pool[static_cast<size_t>(i)],
                  pool[static_cast<size_t>(i) + random.Below(static_cast<uint64_t>(n - i))]);
    std::vector<uint8_t> c(pool.begin(), pool.begin() + k);
    // The tests take front() and back() as the smallest and largest number and compare with
    // combinations listed in ascending order, so the shuffled order must go.
    std::sort(c.begin(), c.end());
    return c;
}

// Forces one counting method and leaves the other settings, such as the sample count and the state
// budget, at their defaults.
CountControl Method(CountMethod method) {
    CountControl control;
    control.method = method;
    return control;
}

TEST(FilterCountTest, EveryPartGivesTheTablesOwnValue) {
    // What the counts rely on: each measure a combination decides is
    // FromPart of its part, the part being the sum of PartWeight, the
    // smallest, the largest number or their difference.
    for (const Game& game : common::OperatorGames()) {
        SCOPED_TRACE(std::string(game.name));
        const MeasureTable& table = MeasureTable::Of(game);
        // Every measure but those of the order and the draw before.
        std::vector<std::string> undecided;
        // Collected in table order, so the expected list below depends on the order of the
        // measures as well as on their names.
        for (const Measure& m : table.All())
            if (!m.CombinationDecides()) undecided.push_back(m.header);
        EXPECT_EQ(undecided,
                  (std::vector<std::string>{"First", "Last", "Prev", "First Even", "Last Even"}));
        EXPECT_EQ(table.CombinationMeasures().size(), table.All().size() - undecided.size());
        // A fixed seed gives the same combinations on each run, so a failure can be repeated.
        Random random(7);
        for (int round = 0; round < 3000; ++round) {
            const std::vector<uint8_t> c = RandomCombination(game.drawn, game.highest, random);
            for (const Measure* m : table.CombinationMeasures()) {
                // Rebuilds the part by hand from the combination. For 3 11 19 28 40 52 the
                // smallest is 3, the largest 52 and the spread 49; any other kind of part is added
                // up number by number. A new kind that is not additive would need its own case
                // here, or it would fall into the sum.
                int part = 0;
                switch (m->part) {
                    case Part::Min:
                        part = c.front();
                        break;
                    case Part::Max:
                        part = c.back();
                        break;
                    case Part::Spread:
                        part = c.back() - c.front();
                        break;
                    default:
                        for (const uint8_t x : c)
                            part += table.PartWeight(*m, x);
                }
                // Drawn in another order: the value does not change.
                std::vector<uint8_t> drawn = c;
                std::reverse(drawn.begin(), drawn.end());
                // The part comes from the ascending numbers and the value from the reversed ones,
                // so equality shows both that FromPart is right and that order plays no role. The
                // draw before is passed empty because measures that use it are not in this list.
                ASSERT_EQ(table.FromPart(*m, part), table.Value(*m, drawn, {})) << m->header;
            }
        }
        for (const Measure& m : table.All()) {
            EXPECT_EQ(m.CombinationDecides(), !m.orderDependent && !m.usesBefore) << m.header;
        }
    }
}

// A game by its shape name and the number of random filter sets to try on it. Each set is judged
// against every combination, so the number falls as the game grows: 3 of 10 has 120 combinations,
// 7 of 35 has 6,724,520.
struct SmallGameCase {
    const char* game;
    int sets;
};

class SmallGameCountTest : public ::testing::TestWithParam<SmallGameCase> {};

// The list of passing combinations is the reference for everything else: its size is the expected
// count, and as it is built in lexicographic order, the index of an entry is that entry's rank.
TEST_P(SmallGameCountTest, BothCountsAndTheRanksMatchBruteForce) {
    // Random filter sets of one to four ranges, "Shared with newest" among
    // them, against every combination judged by the measures' own rules.
    const Game& game = GameNamed(GetParam().game);
    const MeasureTable& table = MeasureTable::Of(game);
    Random random(11);
    for (int round = 0; round < GetParam().sets; ++round) {
        const std::vector<uint8_t> newest = RandomCombination(game.drawn, game.highest, random);
        FilterSet set;
        const int ranges = 1 + static_cast<int>(random.Below(4));
        for (int r = 0; r < ranges; ++r) {
            // Each range is drawn around a sample of its own, so the ranges of a set may
            // contradict one another. Then nothing passes, the counts must be 0 and the rank lists
            // below are empty too.
            const std::vector<uint8_t> sample = RandomCombination(game.drawn, game.highest, random);
            set.ranges.push_back(RandomRange(game, random, sample));
        }
        // The set is traced as filter file text, so a failure shows the ranges that caused it.
        std::string text = FilterFileText(set);
        SCOPED_TRACE(text);
        std::vector<std::vector<uint8_t>> passing;
        ForEachCombination(game.drawn, game.highest, [&](std::span<const uint8_t> c) {
            if (Passes(table, set, c, newest)) passing.emplace_back(c.begin(), c.end());
        });
        const Constraints constraints = MakeConstraints(game, set, newest);
        // The counts are optional, and an empty optional equals no number, so a count that gave up
        // fails here as well as a wrong one.
        EXPECT_EQ(CountByEnumeration(constraints), passing.size());
        EXPECT_EQ(CountByDynamicProgramme(constraints), passing.size());
        // The ranks (every one, or some 2,000 spread over them), through
        // both methods, in lexicographic order.
        std::vector<uint64_t> ranks;
        std::vector<std::vector<uint8_t>> expected;
        // Under 2,000 passing combinations the step is 1 and every rank is asked for. With 50,000
        // the step is 1 + 25 = 26, which makes 1,924 ranks.
        for (size_t i = 0; i < passing.size(); i += 1 + passing.size() / 2000) {
            ranks.push_back(i);
            expected.push_back(passing[i]);
        }
        for (const CountMethod method : {CountMethod::Enumeration, CountMethod::Dynamic}) {
            const auto combinations = PassingCombinations(constraints, ranks, Method(method));
            ASSERT_TRUE(combinations);
            EXPECT_EQ(*combinations, expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Games, SmallGameCountTest,
                         ::testing::Values(SmallGameCase{"3x10", 300}, SmallGameCase{"5x42", 4},
                                           SmallGameCase{"5x35", 6}, SmallGameCase{"7x35", 3},
                                           // Keno spots: tickets of 3 of 80.
                                           SmallGameCase{"3x80", 20},
                                           // Second pools: the main numbers'
                                           // counts (the pool multiplies).
                                           SmallGameCase{"4x12+2x5", 60},
                                           SmallGameCase{"6x20+1", 6}),
                         [](const auto& p) {
                             // Test names may hold only letters, digits and underscores, so the
                             // plus sign of a second pool has to be replaced: "4x12+2x5" becomes
                             // "g4x12_2x5".
                             std::string name = std::string("g") + p.param.game;
                             std::replace(name.begin(), name.end(), '+', '_');
                             return name;
                         });

// A game of k numbers out of 1..n that needs no Game and no measure table, as the constraints are
// built directly from k and n.
struct MadeUpGame {
    int k;
    int n;
};

class MadeUpGameTest : public ::testing::TestWithParam<MadeUpGame> {};

// The judge here is Constraints::Passes, not the measures' rules, so this checks the two counting
// methods apart from how MakeConstraints translates a filter set.
TEST_P(MadeUpGameTest, ConstraintsOfAnyKAndNMatchBruteForce) {
    // The counts are generic in k and n: random additive parts (random
    // weights, a random window of values), smallest, largest and spread,
    // against every combination judged by Passes.
    const auto [k, n] = GetParam();
    // The seed is built from the game, 4013 for 4 of 13, so each game has its own sequence and
    // repeats it on each run.
    Random random(static_cast<uint64_t>(k * 1000 + n));
    for (int round = 0; round < 40; ++round) {
        Constraints c(k, n);
        const int parts = static_cast<int>(random.Below(4));
        for (int p = 0; p < parts; ++p) {
            // Indexed by the number itself, hence n + 1 entries with index 0 left at zero.
            std::vector<int> weight(static_cast<size_t>(n) + 1);
            int top = 0;
            for (int x = 1; x <= n; ++x) {
                // The first part gets weights 0 or 1, so its sum counts how many numbers belong to
                // a random group, as "Odd" does. Later parts get weights 0 to 8, which give many
                // more different sums.
                weight[static_cast<size_t>(x)] = static_cast<int>(random.Below(p == 0 ? 2 : 9));
                top += weight[static_cast<size_t>(x)];
            }
            // The sum of all weights, top, bounds what any combination can reach. The window
            // starts in the lower half of 0..top and may end beyond it, so some windows cut hard
            // and others hardly at all.
            const int low = static_cast<int>(random.Below(static_cast<uint64_t>(top / 2 + 1)));
            const int high = low + static_cast<int>(random.Below(static_cast<uint64_t>(top + 1)));
            // With holes the accepted values are no longer one unbroken interval, so a method that
            // looked only at the two ends of the window would count wrongly.
            const bool holes = random.Below(3) == 0;  // odd values only
            c.AddAdditive(weight,
                          [=](int v) { return v >= low && v <= high && (!holes || v % 2 == 1); });
        }
        if (random.Below(3) == 0) {
            const int limit = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(n)));
            c.RestrictMin([=](int x) { return x <= limit; });
        }
        if (random.Below(3) == 0) {
            const int limit = 1 + static_cast<int>(random.Below(static_cast<uint64_t>(n)));
            c.RestrictMax([=](int x) { return x >= limit; });
        }
        if (random.Below(3) == 0) {
            // Forbids a single distance out of 0..n - 1, again a hole and not an interval. With 1
            // of 9 the spread is 0 for each combination, so a limit of 0 leaves nothing to pass.
            const int limit = static_cast<int>(random.Below(static_cast<uint64_t>(n)));
            c.RestrictSpread([=](int d) { return d != limit; });
        }
        std::vector<std::vector<uint8_t>> passing;
        ForEachCombination(k, n, [&](std::span<const uint8_t> combination) {
            if (c.Passes(combination)) passing.emplace_back(combination.begin(), combination.end());
        });
        SCOPED_TRACE(round);
        EXPECT_EQ(CountByEnumeration(c), passing.size());
        EXPECT_EQ(CountByDynamicProgramme(c), passing.size());
        std::vector<uint64_t> ranks;
        // Some 50 ranks at most: if all 715 combinations of 4 of 13 pass, the step is 15 and 48
        // ranks are asked for.
        for (size_t i = 0; i < passing.size(); i += 1 + passing.size() / 50)
            ranks.push_back(i);
        std::vector<std::vector<uint8_t>> expected;
        for (const uint64_t r : ranks)
            expected.push_back(passing[r]);
        for (const CountMethod method : {CountMethod::Enumeration, CountMethod::Dynamic})
            EXPECT_EQ(PassingCombinations(c, ranks, Method(method)), expected);
    }
}

// The largest of these, 9 of 18, has 48,620 combinations, few enough to walk through in each of
// the 40 rounds.
INSTANTIATE_TEST_SUITE_P(KOfN, MadeUpGameTest,
                         ::testing::Values(MadeUpGame{1, 9}, MadeUpGame{2, 5}, MadeUpGame{4, 13},
                                           MadeUpGame{7, 15}, MadeUpGame{9, 18}),
                         [](const auto& p) {
                             return std::to_string(p.param.k) + "of" + std::to_string(p.param.n);
                         });

// EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns void.
// The set is therefore returned even after an error, and errors.front() is read only when there is
// one.
FilterSet ParsedSet(const Game& game, const char* text) {
    FilterFile file = ParseFilterText(text, game);
    EXPECT_TRUE(file.errors.empty()) << file.errors.front();
    return file.set;
}

// No reference list is built for the 20,358,520 combinations; the two methods have to confirm each
// other.
TEST(FilterCountTest, TheProgrammeAgreesWithTheEnumerationOnSixOf52) {
    const Game& game = common::DravixGame();
    const uint8_t newest[] = {3, 11, 19, 28, 40, 52};
    for (const char* text : {
             "Sum = 120..200\nOdd = 2..4\n1..18 = 1..3\nMax-Min = 25..48\n"
             "Shared with newest = 0..1\n",
             "Sum of 19..36 = 40..90\nMin Even = 1..1\nMax = 40..50\nE = O = 1..1\n",
             "Average = 20.5..30.25\nSum Even = 0..0\n37..52 = 2..2\nMin = 3..9\n",
         }) {
        SCOPED_TRACE(text);
        const Constraints c = MakeConstraints(game, ParsedSet(game, text), newest);
        const std::optional<uint64_t> enumerated = CountByEnumeration(c);
        ASSERT_TRUE(enumerated);
        // A count strictly between nothing and everything shows that the set really cuts, so the
        // agreement below is not the trivial one of two zeros or two totals.
        EXPECT_GT(*enumerated, 0u);
        EXPECT_LT(*enumerated, stats::Choose(52, 6));
        EXPECT_EQ(CountByDynamicProgramme(c), enumerated);
    }
}

TEST(FilterCountTest, OneRangeOnTwentyOf80CountsItsExactLaw) {
    // One range on a measure whose law the statistics library counts in
    // closed form or by its own programme: the count is the law's ways over
    // the range.
    const Game& keno = GameNamed("20x80");
    const stats::GameDistributions& laws = stats::ExactDistributions(keno);
    // The numbers 1, 5, 9 up to 77, twenty in all: a full draw, as the law of shared numbers
    // between two draws presumes.
    const std::vector<uint8_t> newest = [] {
        std::vector<uint8_t> v;
        for (int x = 1; x <= 80; x += 4)
            v.push_back(static_cast<uint8_t>(x));
        return v;
    }();
    struct Case {
        const char* line;
        const stats::Distribution* law;
        int low;
        int high;
    };
    // The bands of the game are 1..27, 28..54 and 55..80, so index 1 is the middle one.
    for (const Case& c : {Case{"Sum = 700..900", &laws.sum, 700, 900},
                          Case{"Max-Min = 70..75", &laws.spread, 70, 75},
                          Case{"Odd = 8..12", &laws.oddCount, 8, 12},
                          Case{"28..54 = 5..7", &laws.bandCount[1], 5, 7},
                          Case{"Shared with newest = 4..6", &laws.sharedWithPrevious, 4, 6}}) {
        SCOPED_TRACE(c.line);
        uint64_t ways = 0;
        for (int v = c.low; v <= c.high; ++v)
            ways += c.law->Ways(v);
        const Constraints constraints = MakeConstraints(keno, ParsedSet(keno, c.line), newest);
        // No control is passed, so the method is CountPassing's own choice. With about 3.5 * 10^18
        // combinations it must be the dynamic programme, and the result must be exact.
        const std::optional<PassCount> count = CountPassing(constraints);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->method, CountMethod::Dynamic);
        EXPECT_FALSE(count->estimated);
        EXPECT_EQ(count->passing, ways);
        EXPECT_EQ(count->total, stats::Choose(80, 20));
    }
}

TEST(FilterCountTest, AKenoSetOfEveryPartCountsExactlyAndItsRanksPass) {
    const Game& keno = GameNamed("20x80");
    const std::vector<uint8_t> newest = {2,  5,  9,  13, 17, 21, 26, 30, 33, 38,
                                         41, 47, 50, 55, 58, 63, 66, 71, 75, 79};
    // Brings together additive parts and limits on the smallest number, the largest and the
    // spread, so that they have to hold jointly in one count.
    const FilterSet set =
        ParsedSet(keno,
                  "Sum = 700..900\nSum of 1..27 = 60..160\nShared with newest = 3..7\nMin = 1..5\n"
                  "Max = 76..80\nMax-Min = 74..79\n55..80 = 5..8\nSum Even = 1..1\n");
    const Constraints c = MakeConstraints(keno, set, newest);
    const std::optional<PassCount> count = CountPassing(c);
    ASSERT_TRUE(count);
    EXPECT_FALSE(count->estimated);
    EXPECT_GT(count->passing, 0u);
    // The estimate by sampling brackets it.
    CountControl sampling = Method(CountMethod::Sampling);
    sampling.samples = 400'000;
    const std::optional<PassCount> estimate = CountPassing(c, sampling);
    ASSERT_TRUE(estimate);
    EXPECT_TRUE(estimate->estimated);
    EXPECT_LE(estimate->low, static_cast<double>(count->passing));
    EXPECT_GE(estimate->high, static_cast<double>(count->passing));
}

TEST(FilterCountTest, KenoRanksThroughTheProgrammePassInOrder) {
    const Game& keno = GameNamed("20x80");
    const std::vector<uint8_t> newest = {2,  5,  9,  13, 17, 21, 26, 30, 33, 38,
                                         41, 47, 50, 55, 58, 63, 66, 71, 75, 79};
    const FilterSet set = ParsedSet(keno,
                                    "Sum = 700..900\nMax-Min = 74..79\nSum of 1..27 = 60..160\n"
                                    "55..80 = 5..8\nMin Even = 1..1\n");
    const Constraints c = MakeConstraints(keno, set, newest);
    const std::optional<PassCount> count = CountPassing(c);
    ASSERT_TRUE(count);
    // The ranks below are derived from the count, so it has to be exact: an estimate could place
    // the last rank past the end.
    ASSERT_FALSE(count->estimated);
    // From the first to the last passing combination, each passing by the
    // measures' own rules, in ascending lexicographic order.
    const std::vector<uint64_t> ranks = {0, 1, count->passing / 3, count->passing - 2,
                                         count->passing - 1};
    const auto combinations = PassingCombinations(c, ranks);
    ASSERT_TRUE(combinations);
    ASSERT_EQ(combinations->size(), ranks.size());
    for (const std::vector<uint8_t>& combination : *combinations) {
        EXPECT_EQ(combination.size(), 20u);
        EXPECT_TRUE(std::is_sorted(combination.begin(), combination.end()));
        EXPECT_TRUE(Passes(MeasureTable::Of(keno), set, combination, newest));
    }
    EXPECT_TRUE(std::is_sorted(combinations->begin(), combinations->end()));
    // is_sorted accepts equal neighbours, so the same combination returned for each rank would
    // pass the check above; this rules that out.
    EXPECT_NE(combinations->front(), combinations->back());
}

TEST(FilterCountTest, OverItsStateBudgetTheCountIsEstimatedWithAnInterval) {
    const Game& keno = GameNamed("20x80");
    const FilterSet set = ParsedSet(keno, "Sum = 760..860\nSum of 28..54 = 200..300\n");
    // The newest draw may be left empty because no range of the set refers to it.
    const Constraints c = MakeConstraints(keno, set, {});
    const std::optional<PassCount> exact = CountPassing(c);
    ASSERT_TRUE(exact);
    ASSERT_FALSE(exact->estimated);
    CountControl tight;
    // Far too few states for two sums on this game. Called directly, the programme gives no
    // result; CountPassing with the same control falls back to sampling.
    tight.stateBudget = 50;
    tight.samples = 300'000;
    EXPECT_FALSE(CountByDynamicProgramme(c, tight));
    const std::optional<PassCount> estimate = CountPassing(c, tight);
    ASSERT_TRUE(estimate);
    EXPECT_TRUE(estimate->estimated);
    EXPECT_EQ(estimate->method, CountMethod::Sampling);
    EXPECT_EQ(estimate->samples, 300'000u);
    EXPECT_LE(estimate->low, static_cast<double>(exact->passing));
    EXPECT_GE(estimate->high, static_cast<double>(exact->passing));
    // An interval from 0 to the total would also hold the exact count, so its width is limited to
    // 2% of all combinations.
    EXPECT_LT(estimate->high - estimate->low, 0.02 * static_cast<double>(estimate->total));
}

TEST(FilterCountTest, ImpossibleAndEmptySets) {
    const Game& game = common::DravixGame();
    const uint64_t all = stats::Choose(52, 6);
    struct Case {
        const char* text;
        uint64_t passing;
    };
    // An empty set and a range wider than the possible sums let everything through. The smallest
    // sum is 1 + 2 + 3 + 4 + 5 + 6 = 21, so 0..20 passes nothing; six numbers cannot hold seven
    // odd ones; the smallest number is at most 47, as in 47..52. A spread of 5 means six
    // consecutive numbers, starting at 1 to 47, hence 47 ways. Only the newest draw shares all six
    // numbers with itself.
    for (const Case& c : {Case{"", all}, Case{"Sum = 0..1000\n", all}, Case{"Sum = 0..20\n", 0},
                          Case{"Odd = 7..9\n", 0}, Case{"E > O = 1..1\nE < O = 1..1\n", 0},
                          Case{"Min = 48..52\n", 0}, Case{"Max-Min = 5..5\n", 47},
                          Case{"Shared with newest = 6..6\n", 1}}) {
        SCOPED_TRACE(c.text);
        const uint8_t newest[] = {1, 2, 3, 4, 5, 6};
        const Constraints constraints = MakeConstraints(game, ParsedSet(game, c.text), newest);
        for (const CountMethod method : {CountMethod::Enumeration, CountMethod::Dynamic}) {
            const std::optional<PassCount> count = CountPassing(constraints, Method(method));
            ASSERT_TRUE(count);
            EXPECT_EQ(count->passing, c.passing);
            EXPECT_EQ(count->total, all);
        }
    }
}

TEST(FilterCountTest, ACancelledCountGivesNothing) {
    // Set before any count begins, so each method must notice it on its own and return nothing,
    // not a partial count. The control holds only a pointer, so the flag has to outlive the calls.
    std::atomic<bool> cancel{true};
    CountControl control;
    control.cancel = &cancel;
    const Constraints c = MakeConstraints(common::DravixGame(),
                                          ParsedSet(common::DravixGame(), "Sum = 100..200\n"), {});
    EXPECT_FALSE(CountPassing(c, control));
    control.method = CountMethod::Dynamic;
    EXPECT_FALSE(CountPassing(c, control));
    control.method = CountMethod::Sampling;
    EXPECT_FALSE(CountPassing(c, control));
}

TEST(FilterCountTest, ProgressRisesToTheEnd) {
    std::vector<double> seen;
    CountControl control;
    control.progress = [&](double done) { seen.push_back(done); };
    const Constraints c = MakeConstraints(common::DravixGame(),
                                          ParsedSet(common::DravixGame(), "Sum = 150..170\n"), {});
    for (const CountMethod method : {CountMethod::Enumeration, CountMethod::Dynamic}) {
        // Each count reports from its own start again, so values kept from the method before would
        // break the check for rising order.
        seen.clear();
        control.method = method;
        ASSERT_TRUE(CountPassing(c, control));
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GE(seen.front(), 0.0);
        EXPECT_LE(seen.back(), 1.0);
        // The last report need not be exactly 1, but it has to come near the end of the work.
        EXPECT_GT(seen.back(), 0.9);
    }
}

}  // namespace
}  // namespace analyzer

namespace analyzer {
namespace {

TEST(FilterCountTest, EachMeasureSpansTheValuesItsCombinationsTake) {
    // Every combination of 3 of 10 and of 5 of 42 against the spans.
    for (const char* name : {"3x10", "5x42"}) {
        const Game& game = GameNamed(name);
        SCOPED_TRACE(name);
        const MeasureTable& table = MeasureTable::Of(game);
        const uint8_t newest[] = {1, 2, 3, 4, 5};
        // The first 3 or 5 of the numbers above, so that the newest draw has the size of the game.
        const DrawNumbers shared(newest, static_cast<size_t>(game.drawn));
        std::vector<FilterRange> ranges;
        for (const Measure* m : table.CombinationMeasures())
            ranges.push_back({FilterMeasure(*m), 0, 0});
        ranges.push_back({FilterMeasure::SharedWithNewest(), 0, 0});
        // Starts with low above any value and high below any, so the first combination sets both.
        std::vector<ValueSpan> seen(ranges.size(), ValueSpan{INT_MAX, INT_MIN});
        ForEachCombination(game.drawn, game.highest, [&](std::span<const uint8_t> c) {
            for (size_t r = 0; r < ranges.size(); ++r) {
                const int v = FilterValue(table, ranges[r], c, shared);
                seen[r].low = std::min(seen[r].low, v);
                seen[r].high = std::max(seen[r].high, v);
            }
        });
        for (size_t r = 0; r < ranges.size(); ++r) {
            const ValueSpan span = MeasureSpan(game, ranges[r].measure);
            EXPECT_EQ(span.low, seen[r].low) << ranges[r].Name();
            EXPECT_EQ(span.high, seen[r].high) << ranges[r].Name();
        }
    }
    const MeasureTable& six = MeasureTable::Of(common::DravixGame());
    const auto span = [&](const char* name) {
        return MeasureSpan(common::DravixGame(), FilterMeasure(*six.Find(name)));
    };
    // The extremes by hand: 1..6 add up to 21 and 47..52 to 297. The highest average is 297 / 6 =
    // 49.50, held as 4950. Within 1..18 the six largest, 13..18, add up to 93.
    EXPECT_EQ(span("Sum").low, 21);
    EXPECT_EQ(span("Sum").high, 297);
    EXPECT_EQ(span("Average").high, 4950);
    EXPECT_EQ(span("Sum of 1..18").high, 93);
    // "Shared with newest": 0 to k where n >= 2k; 2k - n at least else.
    EXPECT_EQ(MeasureSpan(common::DravixGame(), FilterMeasure::SharedWithNewest()).low, 0);
    // Here 46 numbers lie outside the newest draw, enough for a combination to avoid it
    // altogether, while the draw itself shares all 6. In a game of 6 of 10 only 4 would lie
    // outside, so at least 2 would be shared.
    EXPECT_EQ(MeasureSpan(common::DravixGame(), FilterMeasure::SharedWithNewest()).high, 6);
}

}  // namespace
}  // namespace analyzer
