// Per-number figures and pairs on small hand-made histories, and against a
// reference that lists every skip of random histories one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analyzer/stats/numberstats.h"

namespace analyzer::stats {
namespace {

using Numbers = std::array<std::uint8_t, 6>;  // a draw of 6 of 52

// A history that owns the numbers and texts its records point into. Draw k
// (0 = newest) gets the number text "d<k>" and the date text "<k>.01.2001".
struct History {
    std::vector<Numbers> draws;
    std::vector<std::string> texts;
    std::vector<DrawRecord> records;

    explicit History(const std::vector<Numbers>& newestFirst) : draws(newestFirst) {
        texts.reserve(2 * draws.size());
        for (size_t k = 0; k < draws.size(); ++k) {
            texts.push_back(std::string("d").append(std::to_string(k)));
            texts.push_back(std::to_string(k) + ".01.2001");
        }
        for (size_t k = 0; k < draws.size(); ++k)
            records.push_back({draws[k], texts[2 * k], texts[2 * k + 1]});
    }
    History(const History&) = delete;
    History& operator=(const History&) = delete;
};

// Newest first.
const std::vector<Numbers> kFive = {
    {1, 2, 3, 4, 5, 6},        // 0
    {7, 8, 9, 10, 11, 12},     // 1
    {1, 8, 13, 14, 15, 16},    // 2
    {17, 18, 19, 20, 21, 22},  // 3
    {1, 9, 23, 24, 25, 26},    // 4
};

struct NumberCase {
    const char* name;
    std::vector<Numbers> draws;
    int recentCount;
    int number;
    int hits;
    int recentHits;
    std::optional<int> currentSkip;
    std::optional<double> averageSkip;
    int longestSkip;
};

TEST(NumberStatisticsTest, HandMadeHistories) {
    const std::vector<Numbers> oldestThree(kFive.begin() + 2, kFive.end());
    // name, history, N, number: hits, hits in the last N, current skip,
    // average skip, longest skip.
    const NumberCase cases[] = {
        // Hits at 0, 2, 4: completed skips 0 (before the first), 1, 1.
        {"in every other draw", kFive, 2, 1, 3, 1, 0, 2.0 / 3, 1},
        // Hits at 1, 2: skips 2 before the first and 0 between; current 1.
        {"two hits in a row", kFive, 2, 8, 2, 1, 1, 1.0, 2},
        // Hits at 1 and 4: the gap of 2 between them is the longest.
        {"gap between hits is longest", kFive, 2, 9, 2, 1, 1, 1.0, 2},
        // One hit at 3: one draw before it, the current skip of 3 is longest.
        {"current skip is longest", kFive, 2, 17, 1, 0, 3, 1.0, 3},
        {"never drawn", kFive, 2, 52, 0, 0, std::nullopt, std::nullopt, 5},
        {"N larger than the history", kFive, 10, 1, 3, 3, 0, 2.0 / 3, 1},
        {"N of 0", kFive, 0, 1, 3, 0, 0, 2.0 / 3, 1},
        {"one draw, drawn", {{1, 2, 3, 4, 5, 6}}, 20, 3, 1, 1, 0, 0.0, 0},
        {"one draw, not drawn", {{1, 2, 3, 4, 5, 6}}, 20, 7, 0, 0, std::nullopt, std::nullopt, 1},
        {"no draws", {}, 20, 1, 0, 0, std::nullopt, std::nullopt, 0},
        // The history cut to its three oldest draws (a reload of a shorter
        // file): hits at 0 and 2 now.
        {"shorter history", oldestThree, 20, 1, 2, 2, 0, 0.5, 1},
        // Numbers out of range count for nothing; a number twice in a draw
        // is one hit.
        {"twice in one draw", {{5, 5, 0, 60, 52, 1}, {2, 3, 4, 6, 7, 8}}, 20, 5, 1, 1, 0, 1.0, 1},
        {"out of range elsewhere", {{5, 5, 0, 60, 52, 1}}, 20, 52, 1, 1, 0, 0.0, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        const History h(c.draws);
        const NumberStatistics s =
            ComputeNumberStatistics(h.records, c.recentCount, common::DravixGame());
        const int draws = static_cast<int>(c.draws.size());
        EXPECT_EQ(s.draws, draws);
        EXPECT_EQ(s.recentDraws, std::clamp(c.recentCount, 0, draws));
        const NumberRow& row = s.rows[static_cast<size_t>(c.number - 1)];
        EXPECT_EQ(row.number, c.number);
        EXPECT_EQ(row.hits, c.hits);
        EXPECT_DOUBLE_EQ(row.expectedHits, draws * 6.0 / 52.0);
        EXPECT_EQ(row.recentHits, c.recentHits);
        EXPECT_EQ(row.currentSkip, c.currentSkip);
        ASSERT_EQ(row.averageSkip.has_value(), c.averageSkip.has_value());
        if (c.averageSkip) {
            EXPECT_DOUBLE_EQ(*row.averageSkip, *c.averageSkip);
        }
        EXPECT_EQ(row.longestSkip, c.longestSkip);
        EXPECT_EQ(row.lastDraw, c.currentSkip);  // the newest hit is current skip draws back
    }
}

TEST(NumberStatisticsTest, LastDrawTextsAndTheBinomialSpread) {
    const History h(kFive);
    const NumberStatistics s = ComputeNumberStatistics(h.records, 20, common::DravixGame());
    EXPECT_EQ(s.rows[8 - 1].lastDrawNumber, "d1");
    EXPECT_EQ(s.rows[8 - 1].lastDate, "1.01.2001");
    EXPECT_EQ(s.rows[23 - 1].lastDrawNumber, "d4");
    EXPECT_EQ(s.rows[52 - 1].lastDrawNumber, "");
    EXPECT_EQ(s.rows[52 - 1].lastDate, "");
    EXPECT_DOUBLE_EQ(s.hitsStandardDeviation, std::sqrt(5 * (6.0 / 52) * (46.0 / 52)));
}

// The definition written out: walk from the oldest draw to the newest,
// listing each skip as a hit ends it.
struct ReferenceRow {
    int hits = 0;
    std::vector<int> completed;
    std::optional<int> current;
};

ReferenceRow Reference(const std::vector<Numbers>& newestFirst, int number) {
    ReferenceRow r;
    int run = 0;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        if (std::find(it->begin(), it->end(), number) != it->end()) {
            ++r.hits;
            r.completed.push_back(run);
            run = 0;
        } else {
            ++run;
        }
    }
    if (r.hits > 0) r.current = run;
    return r;
}

TEST(NumberStatisticsTest, MatchesEverySkipListedOneByOne) {
    std::mt19937 rng(11);
    for (int round = 0; round < 50; ++round) {
        // Numbers from a narrow range, so that hits, gaps and numbers never
        // drawn all occur.
        const int highest = 6 + static_cast<int>(rng() % 14);
        const int draws = static_cast<int>(rng() % 40);
        std::vector<Numbers> history(static_cast<size_t>(draws));
        for (Numbers& d : history) {
            for (std::uint8_t& v : d)
                v = static_cast<std::uint8_t>(1 + rng() % static_cast<unsigned>(highest));
        }
        const History h(history);
        const NumberStatistics s = ComputeNumberStatistics(h.records, 7, common::DravixGame());
        for (int x = 1; x <= 52; ++x) {
            SCOPED_TRACE("round " + std::to_string(round) + ", number " + std::to_string(x));
            const ReferenceRow ref = Reference(history, x);
            const NumberRow& row = s.rows[static_cast<size_t>(x - 1)];
            EXPECT_EQ(row.hits, ref.hits);
            EXPECT_EQ(row.currentSkip, ref.current);
            int longest = ref.current.value_or(draws);
            for (const int skip : ref.completed)
                longest = std::max(longest, skip);
            EXPECT_EQ(row.longestSkip, longest);
            if (ref.hits == 0) {
                EXPECT_FALSE(row.averageSkip.has_value());
                continue;
            }
            double total = 0;
            for (const int skip : ref.completed)
                total += skip;
            ASSERT_TRUE(row.averageSkip.has_value());
            EXPECT_NEAR(*row.averageSkip, total / static_cast<double>(ref.completed.size()), 1e-12);
            const std::vector<Numbers> recent(history.begin(),
                                              history.begin() + std::min(draws, 7));
            EXPECT_EQ(row.recentHits, Reference(recent, x).hits);
        }
    }
}

// --- Pairs -------------------------------------------------------------------

using Pair = std::pair<int, int>;

std::vector<std::tuple<int, int, int>> Rows(const std::vector<PairRow>& rows) {
    std::vector<std::tuple<int, int, int>> out;
    for (const PairRow& r : rows)
        out.emplace_back(r.first, r.second, r.count);
    return out;
}

TEST(TopPairsTest, CountsAndTies) {
    const std::vector<Numbers> draws = {
        {3, 4, 10, 20, 30, 40},
        {4, 3, 11, 21, 31, 41},  // (3, 4) twice, order as drawn does not matter
        {1, 2, 12, 22, 32, 42},
        {2, 1, 13, 23, 33, 43},  // (1, 2) twice: ties with (3, 4), listed first
        {50, 51, 52, 5, 5, 0},   // 5 twice and 0: pairs of 5, 50, 51, 52 only
    };
    const History h(draws);
    const std::vector<PairRow> top = TopPairs(h.records, 3, common::DravixGame());
    const std::vector<std::tuple<int, int, int>> want = {{1, 2, 2}, {3, 4, 2}, {1, 12, 1}};
    EXPECT_EQ(Rows(top), want);
    for (const PairRow& r : top)
        EXPECT_DOUBLE_EQ(r.expected, 5 * 30.0 / 2652.0);

    // Every pair that came, and no other: 4 draws of 15 pairs less the two
    // repeated ones, and the 6 pairs of {5, 50, 51, 52}.
    EXPECT_EQ(TopPairs(h.records, 1000, common::DravixGame()).size(), 4u * 15 - 2 + 6);
}

TEST(TopPairsTest, EdgeHistories) {
    EXPECT_TRUE(TopPairs({}, 100, common::DravixGame()).empty());
    const History one({{6, 5, 4, 3, 2, 1}});
    const std::vector<PairRow> top = TopPairs(one.records, 100, common::DravixGame());
    ASSERT_EQ(top.size(), 15u);  // fewer than 100 pairs came: no pairs of count 0
    EXPECT_EQ(Rows({top.front()}), (std::vector<std::tuple<int, int, int>>{{1, 2, 1}}));
    EXPECT_EQ(Rows({top.back()}), (std::vector<std::tuple<int, int, int>>{{5, 6, 1}}));
    EXPECT_TRUE(TopPairs(one.records, 0, common::DravixGame()).empty());
}

TEST(TopPairsTest, MatchesACountOfEveryPair) {
    std::mt19937 rng(12);
    std::vector<Numbers> history(300);
    for (Numbers& d : history) {
        for (std::uint8_t& v : d)
            v = static_cast<std::uint8_t>(1 + rng() % 20);  // duplicates too
    }
    std::map<Pair, int> counts;
    for (const Numbers& d : history) {
        Numbers sorted = d;
        std::sort(sorted.begin(), sorted.end());
        const auto end = std::unique(sorted.begin(), sorted.end());
        for (auto a = sorted.begin(); a != end; ++a) {
            for (auto b = a + 1; b != end; ++b)
                ++counts[{*a, *b}];
        }
    }
    std::vector<std::tuple<int, int, int>> want;
    for (const auto& [pair, count] : counts)
        want.emplace_back(pair.first, pair.second, count);
    std::stable_sort(want.begin(), want.end(),
                     [](const auto& l, const auto& r) { return std::get<2>(l) > std::get<2>(r); });
    want.resize(100);
    const History h(history);
    EXPECT_EQ(Rows(TopPairs(h.records, 100, common::DravixGame())), want);
}

}  // namespace
}  // namespace analyzer::stats

namespace analyzer::stats {
namespace {

// Every triple of every draw counted in a map, then ordered as TopTriples
// orders them: the reference.
TEST(TopTriplesTest, MatchesACountOfEveryTriple) {
    std::mt19937 rng(35);
    std::vector<Numbers> draws(400);
    for (Numbers& d : draws) {
        for (std::uint8_t& v : d)
            v = static_cast<std::uint8_t>(rng() % 16);  // duplicates and 0 too
    }
    const History h(draws);
    std::map<std::tuple<int, int, int>, int> counts;
    for (const Numbers& d : draws) {
        std::vector<int> held;
        for (const std::uint8_t v : d)
            if (v >= 1) held.push_back(v);
        std::sort(held.begin(), held.end());
        held.erase(std::unique(held.begin(), held.end()), held.end());
        for (size_t a = 0; a < held.size(); ++a)
            for (size_t b = a + 1; b < held.size(); ++b)
                for (size_t c = b + 1; c < held.size(); ++c)
                    ++counts[{held[a], held[b], held[c]}];
    }
    std::vector<std::pair<int, std::tuple<int, int, int>>> want;
    for (const auto& [triple, count] : counts)
        want.push_back({-count, triple});
    std::sort(want.begin(), want.end());
    const std::vector<TripleRow> top = TopTriples(h.records, 100, common::KOfN(6, 52));
    ASSERT_EQ(top.size(), 100u);
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].count, -want[i].first) << i;
        EXPECT_EQ(std::make_tuple(top[i].first, top[i].second, top[i].third), want[i].second) << i;
        EXPECT_DOUBLE_EQ(top[i].expected, 400 * 120.0 / (52 * 51 * 50));
    }
    EXPECT_EQ(TopTriples(h.records, 100000, common::KOfN(6, 52)).size(), counts.size());
}

TEST(TopTriplesTest, GamesOfFewerThanThreeNumbersHaveNone) {
    const History h({{1, 2, 3, 4, 5, 6}});
    EXPECT_TRUE(TopTriples(h.records, 100, common::KOfN(2, 10)).empty());
    EXPECT_EQ(TopTriples(h.records, 100, common::KOfN(6, 52)).size(), 20u);  // C(6, 3)
    EXPECT_TRUE(TopTriples({}, 100, common::KOfN(6, 52)).empty());
}

}  // namespace
}  // namespace analyzer::stats
