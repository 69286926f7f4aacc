// The generator: distinct tickets, all passing, the same for the same seed,
// and uniform over the passing combinations whichever way they are reached
// (enumeration, the dynamic programme, or draws kept when they pass).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <vector>

#include "analyzer/core/generator.h"
#include "analyzer/stats/distributions.h"

namespace analyzer {
namespace {

// Orders tickets by their numbers, as std::less does; std::less of byte
// vectors makes GCC 12 at -O3 warn of a memcmp longer than any object
// (-Wstringop-overread, a false positive: both lengths are vector sizes).
struct NumbersOrder {
    bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

// Uses EXPECT because the fatal ASSERT macros cannot stand in a function that returns a value. A
// filter text with errors still marks the test as failed.
FilterSet Parsed(const Game& game, const char* text) {
    const FilterFile file = ParseFilterText(text, game);
    EXPECT_TRUE(file.errors.empty());
    return file.set;
}

// The draw that "Shared with newest" is measured against; with 0..0 a ticket may hold none of
// these six.
const uint8_t kNewest[] = {3, 11, 19, 28, 40, 52};

TEST(GeneratorTest, DistinctPassingTicketsTheSameForTheSameSeed) {
    const FilterSet set =
        Parsed(common::DravixGame(), "Sum = 140..180\nOdd = 3..3\nShared with newest = 0..0\n");
    const Constraints c = MakeConstraints(common::DravixGame(), set, kNewest);
    const Generation g = GenerateTickets(c, 500, 42);
    ASSERT_FALSE(g.cancelled);
    ASSERT_EQ(g.tickets.size(), 500u);
    EXPECT_FALSE(g.estimated);
    EXPECT_EQ(g.passing, *CountByEnumeration(c));
    std::set<std::vector<uint8_t>, NumbersOrder> seen;
    for (const Ticket& t : g.tickets) {
        EXPECT_TRUE(std::is_sorted(t.numbers.begin(), t.numbers.end()));
        EXPECT_TRUE(Passes(MeasureTable::Of(common::DravixGame()), set, t.numbers, kNewest))
            << t.Text();
        EXPECT_TRUE(seen.insert(t.numbers).second) << t.Text();
    }
    EXPECT_EQ(TicketsText(GenerateTickets(c, 500, 42).tickets), TicketsText(g.tickets));
    EXPECT_NE(TicketsText(GenerateTickets(c, 500, 43).tickets), TicketsText(g.tickets));
    // Not in the order of the numbers: drawn.
    EXPECT_FALSE(
        std::is_sorted(g.tickets.begin(), g.tickets.end(),
                       [](const Ticket& a, const Ticket& b) { return a.numbers < b.numbers; }));
}

TEST(GeneratorTest, FewerPassingThanAskedGivesAllOfThem) {
    const Game& game = *common::GameOfShapeName("3x10");
    const FilterSet set = Parsed(game, "Sum = 6..8\n");  // 1 2 3, 1 2 4, 1 2 5, 1 3 4
    const Generation g = GenerateTickets(MakeConstraints(game, set, {}), 10, 1);
    EXPECT_EQ(g.passing, 4u);
    std::set<std::string> texts;
    for (const Ticket& t : g.tickets)
        texts.insert(t.Text());
    EXPECT_EQ(texts, (std::set<std::string>{"1 2 3", "1 2 4", "1 2 5", "1 3 4"}));
    EXPECT_EQ(FewerPassMessage(4),
              "Only 4 combinations pass the filter set: all of them are given.");
    EXPECT_TRUE(GenerateTickets(MakeConstraints(game, Parsed(game, "Sum = 1..2\n"), {}), 3, 1)
                    .tickets.empty());
}

TEST(GeneratorTest, KenoTicketsThroughTheProgrammePass) {
    const Game& keno = *common::GameOfShapeName("20x80");
    const FilterSet set = Parsed(keno, "Sum = 600..700\nMax = 70..75\n28..54 = 9..12\n");
    const Generation g = GenerateTickets(MakeConstraints(keno, set, {}), 50, 7);
    EXPECT_FALSE(g.estimated);
    ASSERT_EQ(g.tickets.size(), 50u);
    std::set<std::vector<uint8_t>, NumbersOrder> seen;
    for (const Ticket& t : g.tickets) {
        EXPECT_EQ(t.numbers.size(), 20u);
        EXPECT_TRUE(Passes(MeasureTable::Of(keno), set, t.numbers, {})) << t.Text();
        EXPECT_TRUE(seen.insert(t.numbers).second);
    }
}

// How often each passing combination of a small filter set comes out over
// many seeds, tested against the uniform law by Pearson's chi-square.
void ExpectUniform(const CountControl& control, int ticketsPerSeed) {
    const Game& game = *common::GameOfShapeName("3x10");
    const FilterSet set = Parsed(game, "Sum = 12..18\nOdd = 1..2\n");
    const Constraints c = MakeConstraints(game, set, {});
    std::map<std::vector<uint8_t>, int, NumbersOrder> index;
    for (int a = 1; a <= 10; ++a)
        for (int b = a + 1; b <= 10; ++b)
            for (int d = b + 1; d <= 10; ++d) {
                const std::vector<uint8_t> combination = {
                    static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(d)};
                if (c.Passes(combination)) index.emplace(combination, 0);
            }
    int i = 0;
    for (auto& [combination, at] : index)
        at = i++;
    ASSERT_GT(index.size(), 20u);
    std::vector<int> observed;
    for (uint64_t seed = 0; seed < 3000; ++seed) {
        const Generation g =
            GenerateTickets(c, static_cast<uint64_t>(ticketsPerSeed), seed, control);
        ASSERT_EQ(g.tickets.size(), static_cast<size_t>(ticketsPerSeed));
        for (const Ticket& t : g.tickets) {
            ASSERT_TRUE(index.count(t.numbers)) << t.Text();
            observed.push_back(index[t.numbers]);
        }
    }
    stats::Distribution uniform;
    uniform.ways.assign(index.size(), 1);
    uniform.total = index.size();
    const stats::ChiSquareResult fit = stats::ChiSquareTest(uniform, observed);
    EXPECT_EQ(fit.groups, static_cast<int>(index.size()));
    ASSERT_TRUE(fit.pValue);
    // The seeds are fixed: this passes or fails the same way every run.
    EXPECT_GT(*fit.pValue, 0.001) << fit.statistic;
}

TEST(GeneratorTest, UniformThroughTheEnumeration) {
    // One ticket per seed tests the single draw; five also test that later tickets, which must
    // differ from the earlier ones, stay uniform.
    ExpectUniform({}, 1);
    ExpectUniform({}, 5);
}

TEST(GeneratorTest, UniformThroughTheProgramme) {
    CountControl control;
    // This small game could be enumerated, so the method is set explicitly to reach the other
    // path.
    control.method = CountMethod::Dynamic;
    ExpectUniform(control, 3);
}

TEST(GeneratorTest, UniformByDrawsKeptWhenTheyPass) {
    // The programme over its budget: the count is estimated, and the
    // tickets are uniform draws kept when they pass and are new.
    CountControl control;
    control.method = CountMethod::Dynamic;
    control.stateBudget = 1;
    control.samples = 2000;
    ExpectUniform(control, 2);
}

TEST(GeneratorTest, ACancelledGenerationSaysSo) {
    std::atomic<bool> cancel{true};
    CountControl control;
    control.cancel = &cancel;
    EXPECT_TRUE(
        GenerateTickets(MakeConstraints(common::DravixGame(), {}, {}), 5, 1, control).cancelled);
}

// --- Games with a second pool ----------------------------------------------

// Every (main, bonus) pair of a small game with a second pool, by brute
// force: the main combinations ascending, each with every choice of j of the
// bonus pool (of 1..m, or of the 1..n the main ones leave).
std::vector<Ticket> EveryPair(const Game& game) {
    std::vector<Ticket> all;
    const int n = game.highest;
    const int m = game.BonusPoolHighest();
    for (uint32_t mask = 0; mask < (1u << n); ++mask) {
        if (std::popcount(mask) != game.drawn) continue;
        std::vector<uint8_t> main;
        for (int x = 1; x <= n; ++x)
            if (mask & (1u << (x - 1))) main.push_back(static_cast<uint8_t>(x));
        for (uint32_t b = 0; b < (1u << m); ++b) {
            if (std::popcount(b) != game.bonusDrawn) continue;
            if (game.BonusFromMainPool() && (b & mask) != 0) continue;
            std::vector<uint8_t> bonus;
            for (int x = 1; x <= m; ++x)
                if (b & (1u << (x - 1))) bonus.push_back(static_cast<uint8_t>(x));
            all.push_back(Ticket{main, bonus});
        }
    }
    return all;
}

TEST(GeneratorTest, SecondPoolsAreCountedAndGeneratedAsEveryPairByBruteForce) {
    // Small games of both kinds of second pool, an empty set and a cutting one.
    for (const char* name : {"4x12+2x5", "4x10+1", "3x9+2", "5x13+1x4"}) {
        const Game& game = *common::GameOfShapeName(name);
        SCOPED_TRACE(name);
        for (const char* text : {"", "Sum = 12..24\nOdd = 1..3\n"}) {
            const Constraints c = MakeConstraints(game, Parsed(game, text), {});
            std::set<std::string> passing;  // the tickets' texts
            const std::vector<Ticket> all = EveryPair(game);
            for (const Ticket& t : all)
                if (c.Passes(t.numbers)) passing.insert(t.Text());
            const std::optional<PassCount> count = CountPassing(c);
            ASSERT_TRUE(count);
            EXPECT_EQ(PassingText(*count), std::to_string(passing.size())) << text;
            EXPECT_EQ(TotalText(*count), std::to_string(all.size())) << text;
            // Asked for more than pass: every passing pair once.
            const Generation g = GenerateTickets(c, all.size() + 5, 9);
            EXPECT_EQ(g.bonusWays, count->bonusWays);
            std::set<std::string> given;
            for (const Ticket& t : g.tickets) {
                ASSERT_TRUE(passing.count(t.Text())) << t.Text();
                given.insert(t.Text());
            }
            EXPECT_EQ(given.size(), g.tickets.size());
            EXPECT_EQ(given, passing);
        }
    }
}

TEST(GeneratorTest, SecondPoolsAreUniformOverEveryPair) {
    const Game& game = *common::GameOfShapeName("4x10+1");
    const Constraints c = MakeConstraints(game, Parsed(game, "Sum = 14..20\n"), {});
    std::map<std::string, int> index;
    for (const Ticket& t : EveryPair(game))
        if (c.Passes(t.numbers)) index.emplace(t.Text(), 0);
    int i = 0;
    for (auto& [text, at] : index)
        at = i++;
    ASSERT_GT(index.size(), 50u);
    std::vector<int> observed;
    for (uint64_t seed = 0; seed < 4000; ++seed) {
        for (const Ticket& t : GenerateTickets(c, 3, seed).tickets) {
            ASSERT_TRUE(index.count(t.Text())) << t.Text();
            observed.push_back(index[t.Text()]);
        }
    }
    stats::Distribution uniform;
    uniform.ways.assign(index.size(), 1);
    uniform.total = index.size();
    const stats::ChiSquareResult fit = stats::ChiSquareTest(uniform, observed);
    ASSERT_TRUE(fit.pValue);
    EXPECT_GT(*fit.pValue, 0.001) << fit.statistic;
}

TEST(GeneratorTest, TheRanksOfASecondPoolAreItsChoicesInOrder) {
    Constraints::SecondPool own{2, 5, false, 10};
    const uint8_t main[] = {1, 3};
    std::vector<std::vector<uint8_t>> seen;
    for (uint64_t r = 0; r < own.ways; ++r)
        seen.push_back(BonusOfRank(own, main, r));
    EXPECT_EQ(seen.front(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(seen[4], (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(seen.back(), (std::vector<uint8_t>{4, 5}));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    // Of the main pool: never a main number.
    Constraints::SecondPool same{2, 5, true, 3};
    EXPECT_EQ(BonusOfRank(same, main, 0), (std::vector<uint8_t>{2, 4}));
    EXPECT_EQ(BonusOfRank(same, main, 2), (std::vector<uint8_t>{4, 5}));
    // Products beyond 64 bits, exactly.
    EXPECT_EQ(TimesText(18446744073709551615u, 10), "184467440737095516150");
    EXPECT_EQ(TimesText(0, 66), "0");
}

}  // namespace
}  // namespace analyzer
