// The exact distributions against brute-force enumeration of every draw of
// small games and of 6 of 52 itself, their known means, and the chi-square
// test against closed forms of the chi-square tail.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyzer/stats/distributions.h"

namespace analyzer::stats {
namespace {

// A game of k of n as the statistics take it. The bounds of the registry do
// not hold here: the checks of out-of-range games need such games too.
Game G(int drawn, int highest) {
    Game game;
    game.name = std::to_string(drawn) + "x" + std::to_string(highest);
    game.drawn = drawn;
    game.highest = highest;
    return game;
}

using Counts = std::map<int, std::uint64_t>;

// A distribution's counts, zero counts left out, so that it compares with a
// count made by enumeration.
Counts AsCounts(const Distribution& d) {
    Counts out;
    for (int v = d.firstValue; v <= d.LastValue(); ++v) {
        if (d.Ways(v) != 0) out[v] = d.Ways(v);
    }
    return out;
}

struct Enumerated {
    Counts sum, spread, min, max, odd, shared;
    std::vector<Counts> bands;
    std::uint64_t draws = 0;
};

// Every set of k of n numbers as a bit mask (bit x - 1 for number x), each
// measure taken from the set as the grids take it.
Enumerated Enumerate(const Game& game, const std::vector<Band>& bands) {
    Enumerated e;
    e.bands.resize(bands.size());
    std::vector<std::uint32_t> sets;
    for (std::uint32_t mask = 0; mask < (1u << game.highest); ++mask) {
        if (std::popcount(mask) == game.drawn) sets.push_back(mask);
    }
    for (const std::uint32_t mask : sets) {
        int sum = 0, odd = 0, low = game.highest, high = 0;
        std::vector<int> inBand(bands.size(), 0);
        for (int x = 1; x <= game.highest; ++x) {
            if (!(mask & (1u << (x - 1)))) continue;
            sum += x;
            odd += x % 2;
            low = std::min(low, x);
            high = std::max(high, x);
            for (size_t b = 0; b < bands.size(); ++b)
                inBand[b] += x >= bands[b].low && x <= bands[b].high;
        }
        ++e.sum[sum];
        ++e.odd[odd];
        ++e.spread[high - low];
        ++e.min[low];
        ++e.max[high];
        for (size_t b = 0; b < bands.size(); ++b)
            ++e.bands[b][inBand[b]];
        // Shared with the previous draw: over every previous draw, so each
        // of the C(n, k) pairs of draws counts once per current draw.
        for (const std::uint32_t previous : sets)
            ++e.shared[std::popcount(mask & previous)];
    }
    e.draws = sets.size();
    for (auto& [value, count] : e.shared)
        count /= e.draws;  // per current draw: the totals become C(n, k)
    return e;
}

TEST(DistributionsTest, SmallGamesMatchEnumeration) {
    struct Case {
        Game game;
        std::vector<Band> bands;
    };
    const Case cases[] = {
        {G(3, 10), {{1, 3}, {4, 6}, {7, 10}}}, {G(1, 5), {{1, 2}, {5, 5}}},
        {G(4, 4), {{1, 4}, {2, 3}}},  // every number drawn
        {G(2, 7), {{1, 7}, {3, 5}}},           {G(5, 13), {{1, 4}, {5, 9}, {10, 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.game.drawn) + " of " + std::to_string(c.game.highest));
        const Enumerated e = Enumerate(c.game, c.bands);
        EXPECT_EQ(Choose(c.game.highest, c.game.drawn), e.draws);
        EXPECT_EQ(AsCounts(SumDistribution(c.game)), e.sum);
        EXPECT_EQ(AsCounts(SpreadDistribution(c.game)), e.spread);
        EXPECT_EQ(AsCounts(MinDistribution(c.game)), e.min);
        EXPECT_EQ(AsCounts(MaxDistribution(c.game)), e.max);
        EXPECT_EQ(AsCounts(OddCountDistribution(c.game)), e.odd);
        EXPECT_EQ(AsCounts(SharedWithPreviousDistribution(c.game)), e.shared);
        for (size_t b = 0; b < c.bands.size(); ++b)
            EXPECT_EQ(AsCounts(BandCountDistribution(c.game, c.bands[b])), e.bands[b]);
    }
}

// All 20,358,520 draws of 6 of 52, in six nested loops.
TEST(DistributionsTest, SixOf52MatchesEnumeration) {
    std::vector<std::uint64_t> sum(400), spread(52), odd(7),
        band[3] = {std::vector<std::uint64_t>(7), std::vector<std::uint64_t>(7),
                   std::vector<std::uint64_t>(7)};
    auto bandOf = [](int x) { return x <= 18 ? 0 : x <= 36 ? 1 : 2; };
    for (int a = 1; a <= 47; ++a)
        for (int b = a + 1; b <= 48; ++b)
            for (int c = b + 1; c <= 49; ++c)
                for (int d = c + 1; d <= 50; ++d)
                    for (int e = d + 1; e <= 51; ++e)
                        for (int f = e + 1; f <= 52; ++f) {
                            ++sum[static_cast<size_t>(a + b + c + d + e + f)];
                            ++spread[static_cast<size_t>(f - a)];
                            ++odd[static_cast<size_t>(a % 2 + b % 2 + c % 2 + d % 2 + e % 2 +
                                                      f % 2)];
                            int inBand[3] = {0, 0, 0};
                            for (const int x : {a, b, c, d, e, f})
                                ++inBand[bandOf(x)];
                            for (int k = 0; k < 3; ++k)
                                ++band[k][static_cast<size_t>(inBand[k])];
                        }
    const GameDistributions& dist = ExactDistributions(common::DravixGame());
    auto check = [](const Distribution& d, const std::vector<std::uint64_t>& counts) {
        for (size_t v = 0; v < counts.size(); ++v)
            EXPECT_EQ(d.Ways(static_cast<int>(v)), counts[v]) << "value " << v;
    };
    check(dist.sum, sum);
    check(dist.spread, spread);
    check(dist.oddCount, odd);
    for (size_t k = 0; k < 3; ++k)
        check(dist.bandCount[k], band[k]);
}

TEST(DistributionsTest, SixOf52SumsToOneWithTheKnownMeans) {
    const GameDistributions& d = ExactDistributions(common::DravixGame());
    EXPECT_EQ(&d, &ExactDistributions(common::DravixGame()));  // computed once, kept
    struct Case {
        const char* name;
        const Distribution& dist;
        double mean;
    };
    const Case cases[] = {
        {"sum", d.sum, 6 * 53 / 2.0},        // 159
        {"spread", d.spread, 5 * 53 / 7.0},  // E[max] - E[min] = 6 x 53/7 - 53/7
        {"odd count", d.oddCount, 3},
        {"1..18", d.bandCount[0], 6 * 18 / 52.0},
        {"19..36", d.bandCount[1], 6 * 18 / 52.0},
        {"37..52", d.bandCount[2], 6 * 16 / 52.0},
        {"shared with previous", d.sharedWithPrevious, 6 * 6 / 52.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.dist.total, 20358520u);
        std::uint64_t ways = 0;
        double probability = 0;
        for (int v = c.dist.firstValue; v <= c.dist.LastValue(); ++v) {
            ways += c.dist.Ways(v);
            probability += c.dist.Probability(v);
        }
        EXPECT_EQ(ways, c.dist.total);
        EXPECT_NEAR(probability, 1.0, 1e-12);
        EXPECT_NEAR(c.dist.Mean(), c.mean, 1e-9);
    }
    EXPECT_EQ(d.sum.firstValue, 21);
    EXPECT_EQ(d.sum.LastValue(), 297);
    // Sampling without replacement: k x (n^2 - 1)/12 x (n - k)/(n - 1) = 1219.
    EXPECT_NEAR(d.sum.Variance(), 1219.0, 1e-9);
    EXPECT_EQ(d.sum.Ways(20), 0u);
    EXPECT_EQ(d.sum.Probability(298), 0.0);
}

TEST(DistributionsTest, EveryGameSumsToAllItsDrawsWithTheKnownMeans) {
    // Closed forms for k of n: E[sum] = k(n + 1)/2, Var[sum] = k(n - k)(n + 1)/12,
    // E[max - min] = (k - 1)(n + 1)/(k + 1), E[count in a band of b] = kb/n,
    // E[shared] = k^2/n. 20 of 80 has 3.5e18 draws: counted, never enumerated.
    for (const Game& game : {G(5, 42), G(6, 52), G(3, 10), G(20, 80)}) {
        SCOPED_TRACE(std::to_string(game.drawn) + " of " + std::to_string(game.highest));
        const double k = game.drawn;
        const double n = game.highest;
        const GameDistributions& d = ExactDistributions(game);
        const std::array<Band, 3> bands = Thirds(game);
        struct Case {
            const char* name;
            const Distribution& dist;
            double mean;
        };
        const Case cases[] = {
            {"sum", d.sum, k * (n + 1) / 2},
            {"spread", d.spread, (k - 1) * (n + 1) / (k + 1)},
            {"odd count", d.oddCount, k * std::ceil(n / 2) / n},
            {"band 1", d.bandCount[0], k * (bands[0].high - bands[0].low + 1) / n},
            {"band 2", d.bandCount[1], k * (bands[1].high - bands[1].low + 1) / n},
            {"band 3", d.bandCount[2], k * (bands[2].high - bands[2].low + 1) / n},
            {"shared with previous", d.sharedWithPrevious, k * k / n},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.dist.total, Choose(game.highest, game.drawn));
            std::uint64_t ways = 0;  // at most the total when right
            for (int v = c.dist.firstValue; v <= c.dist.LastValue(); ++v)
                ways += c.dist.Ways(v);
            EXPECT_EQ(ways, c.dist.total);
            EXPECT_NEAR(c.dist.Mean(), c.mean, 1e-9 * c.mean);
        }
        EXPECT_NEAR(d.sum.Variance(), k * (n - k) * (n + 1) / 12, 1e-9 * d.sum.Variance());
    }
    EXPECT_EQ(Thirds(G(20, 80))[2].low, 55);
    EXPECT_EQ(Thirds(G(3, 10))[2].low, 9);
    EXPECT_EQ(Thirds(G(5, 42))[1].high, 28);
}

TEST(DistributionsTest, ChooseAndGamesOutOfRange) {
    EXPECT_EQ(Choose(52, 6), 20358520u);
    EXPECT_EQ(Choose(0, 0), 1u);
    EXPECT_EQ(Choose(5, 7), 0u);
    EXPECT_EQ(Choose(80, 20), 3535316142212174320u);   // the keno game
    EXPECT_EQ(Choose(67, 33), 14226520737620288370u);  // the largest that fits
    EXPECT_THROW(Choose(68, 34), std::overflow_error);

    EXPECT_THROW(SumDistribution(G(0, 5)), std::invalid_argument);
    EXPECT_THROW(SumDistribution(G(6, 5)), std::invalid_argument);
    EXPECT_THROW(SpreadDistribution(G(6, 256)), std::invalid_argument);
    EXPECT_THROW(OddCountDistribution(G(40, 80)), std::overflow_error);
    EXPECT_THROW(BandCountDistribution(G(3, 10), {0, 4}), std::invalid_argument);
    EXPECT_THROW(BandCountDistribution(G(3, 10), {5, 11}), std::invalid_argument);
    EXPECT_THROW(BandCountDistribution(G(3, 10), {6, 5}), std::invalid_argument);
    EXPECT_NO_THROW(SumDistribution(G(20, 80)));
}

// --- Chi-square ----------------------------------------------------------------

std::vector<int> Repeat(const std::vector<std::pair<int, int>>& valueTimes) {
    std::vector<int> out;
    for (const auto& [value, times] : valueTimes)
        out.insert(out.end(), static_cast<size_t>(times), value);
    return out;
}

// Chi-square tails in closed form: erfc(sqrt(x/2)) for 1 degree of freedom,
// exp(-x/2) for 2.
TEST(ChiSquareTest, AgainstClosedForms) {
    // 1 of 2: odd count 0 or 1, half each. 30 and 70 of 100: (20^2/50) x 2 = 16.
    const ChiSquareResult coin =
        ChiSquareTest(OddCountDistribution(G(1, 2)), Repeat({{0, 30}, {1, 70}}));
    EXPECT_DOUBLE_EQ(coin.statistic, 16.0);
    EXPECT_EQ(coin.degreesOfFreedom, 1);
    ASSERT_TRUE(coin.pValue.has_value());
    EXPECT_NEAR(*coin.pValue, std::erfc(std::sqrt(8.0)), 1e-12);

    // 1 of 3: sums 1, 2, 3, a third each. 20, 30, 40 of 90: 200/30.
    const ChiSquareResult die =
        ChiSquareTest(SumDistribution(G(1, 3)), Repeat({{1, 20}, {2, 30}, {3, 40}}));
    EXPECT_NEAR(die.statistic, 200.0 / 30, 1e-12);
    EXPECT_EQ(die.degreesOfFreedom, 2);
    ASSERT_TRUE(die.pValue.has_value());
    EXPECT_NEAR(*die.pValue, std::exp(-100.0 / 30), 1e-12);
}

TEST(ChiSquareTest, PoolsSparseBinsOnBothEnds) {
    // Expected counts 1, 1, 8, 8, 1, 1 for 20 values: the low tail pools
    // with 2 into 10, bin 3 stands alone at 8, and the high tail (2, short
    // of 5) joins it: two groups of 10.
    const Distribution d{0, {1, 1, 8, 8, 1, 1}, 20};
    const ChiSquareResult r = ChiSquareTest(d, Repeat({{1, 2}, {2, 3}, {3, 14}, {5, 1}}));
    EXPECT_EQ(r.groups, 2);
    EXPECT_EQ(r.degreesOfFreedom, 1);
    EXPECT_EQ(r.observations, 20);
    // Observed 5 and 15 against 10 and 10.
    EXPECT_DOUBLE_EQ(r.statistic, 5.0);
    EXPECT_NEAR(*r.pValue, std::erfc(std::sqrt(2.5)), 1e-12);
}

TEST(ChiSquareTest, ValuesAsExpectedGiveNoEvidence) {
    // Every value of 3 of 10 exactly as often as its count of draws: each
    // pooled group matches, the statistic is 0 and the p-value 1.
    const Distribution sum = SumDistribution(G(3, 10));
    std::vector<int> values;
    for (int v = sum.firstValue; v <= sum.LastValue(); ++v)
        values.insert(values.end(), static_cast<size_t>(sum.Ways(v)), v);
    const ChiSquareResult r = ChiSquareTest(sum, values);
    EXPECT_EQ(r.observations, 120);
    EXPECT_GE(r.groups, 2);
    EXPECT_NEAR(r.statistic, 0.0, 1e-9);
    EXPECT_NEAR(*r.pValue, 1.0, 1e-9);
}

TEST(ChiSquareTest, ImpossibleValuesAndTooFewValues) {
    const Distribution die = SumDistribution(G(1, 3));
    // 0 and 4 cannot come from 1 of 3: left out and counted.
    const ChiSquareResult r =
        ChiSquareTest(die, Repeat({{0, 2}, {1, 10}, {2, 10}, {3, 10}, {4, 1}}));
    EXPECT_EQ(r.impossible, 3);
    EXPECT_EQ(r.observations, 30);
    EXPECT_NEAR(r.statistic, 0.0, 1e-12);
    // The histogram a chart shows beside the law, on the law's values 1 to 3.
    const ObservedCounts counted = CountObserved(die, Repeat({{0, 2}, {1, 4}, {3, 5}, {4, 1}}));
    EXPECT_EQ(counted.counts, (std::vector<int>{4, 0, 5}));
    EXPECT_EQ(counted.observations, 9);
    EXPECT_EQ(counted.impossible, 3);

    // Three values expect 3 in all: one group, no test.
    const ChiSquareResult few = ChiSquareTest(die, std::vector<int>{1, 2, 3});
    EXPECT_EQ(few.groups, 1);
    EXPECT_EQ(few.degreesOfFreedom, 0);
    EXPECT_FALSE(few.pValue.has_value());

    const ChiSquareResult none = ChiSquareTest(die, std::vector<int>{});
    EXPECT_EQ(none.groups, 0);
    EXPECT_FALSE(none.pValue.has_value());
}

}  // namespace
}  // namespace analyzer::stats
