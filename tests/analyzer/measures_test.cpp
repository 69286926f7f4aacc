// The table of measures: one rule in each row, the games each row is shown
// for, the state file's lines, and the views read off the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "analyzer/core/chartdata.h"
#include "analyzer/core/filters.h"
#include "analyzer/core/history.h"
#include "analyzer/core/measures.h"
#include "analyzer/core/random.h"
#include "analyzer/core/runboard.h"
#include "analyzer/core/tables.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

// A random draw of the game, in the order drawn.
std::vector<uint8_t> RandomDraw(const Game& game, Random& random) {
    std::vector<uint8_t> pool(static_cast<size_t>(game.highest));
    std::iota(pool.begin(), pool.end(), 1);
    for (int i = 0; i < game.drawn; ++i) {
        const auto left = static_cast<uint64_t>(game.highest - i);
        std::swap(pool[static_cast<size_t>(i)], pool[static_cast<size_t>(i) + random.Below(left)]);
    }
    return {pool.begin(), pool.begin() + game.drawn};
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(MeasureTable, EveryRowHasOneRuleAndALawWhereItSaysSo) {
    for (const Game& game : common::OperatorGames()) {
        SCOPED_TRACE(std::string(game.name));
        const MeasureTable& table = MeasureTable::Of(game);
        for (const Measure& m : table.All()) {
            SCOPED_TRACE(m.header);
            // A part and its function, or a rule on the draws: never both.
            EXPECT_EQ(m.CombinationDecides(), m.fromPart != nullptr);
            EXPECT_EQ(!m.CombinationDecides(), m.rule != nullptr);
            EXPECT_EQ(m.part == Part::Weighted, m.weight != nullptr);
            EXPECT_EQ(m.distributionRank > 0, table.Distribution(m) != nullptr);
            EXPECT_FALSE(m.placements.empty());
            EXPECT_EQ(m.HasState(), m.In(GridKind::Table) || m.In(GridKind::Table2));
        }
    }
}

TEST(MeasureTable, EveryShownMeasureVariesAndEveryFlagIsZeroOrOne) {
    // What a game shows can change from draw to draw: a measure that
    // cannot ("E = O" where k is odd) is left out.
    for (const Game& game : common::OperatorGames()) {
        SCOPED_TRACE(std::string(game.name));
        const MeasureTable& table = MeasureTable::Of(game);
        Random random(31u + static_cast<unsigned>(game.index));
        std::vector<std::set<int>> seen(table.All().size());
        std::vector<uint8_t> before = RandomDraw(game, random);
        for (int round = 0; round < 4000; ++round) {
            const std::vector<uint8_t> draw = RandomDraw(game, random);
            for (size_t i = 0; i < table.All().size(); ++i)
                seen[i].insert(table.Value(table.All()[i], draw, before));
            before = draw;
        }
        for (size_t i = 0; i < table.All().size(); ++i) {
            const Measure& m = table.All()[i];
            SCOPED_TRACE(m.header);
            EXPECT_GE(seen[i].size(), 2u);
            if (m.flag) {
                EXPECT_EQ(seen[i], (std::set<int>{0, 1}));
            }
        }
    }
}

TEST(MeasureTable, EEqualsOIsLeftOutOfEveryViewWhereKIsOdd) {
    const Game& six = common::DravixGame();
    for (const Game& game : common::OperatorGames()) {
        SCOPED_TRACE(std::string(game.name));
        const bool shown = game.drawn % 2 == 0;
        const int less = shown ? 0 : 1;
        const MeasureTable& table = MeasureTable::Of(game);
        EXPECT_EQ(table.Find("E = O") != nullptr, shown);
        EXPECT_EQ(StatisticsColumnCount(game, StatisticsGrid::Table),
                  StatisticsColumnCount(six, StatisticsGrid::Table) - less);
        EXPECT_EQ(StatisticsColumnCount(game, StatisticsGrid::Table2),
                  StatisticsColumnCount(six, StatisticsGrid::Table2));
        EXPECT_EQ(RunBoardRows(game), RunBoardRows(six) - less);
        EXPECT_EQ(Contains(FilterNames(game), "E = O"), shown);
        EXPECT_EQ(Contains(TimeMeasureNames(game), "E = O"), shown);
        // The state file keeps its lines: "Sum" is on the same line in every
        // game, and every game's file has as many lines.
        EXPECT_EQ(StateFileLines(game), StateFileLines(six));
        EXPECT_EQ(table.Find("Sum")->stateLine, MeasureTable::Of(six).Find("Sum")->stateLine);
        // The columns of "Table" are its shown measures, in order.
        for (int c = kFirstStatColumn; c <= LastStatisticColumn(game, StatisticsGrid::Table); ++c) {
            const Measure& m = StatisticMeasure(game, StatisticsGrid::Table, c);
            EXPECT_EQ(StatisticColumn(game, StatisticsGrid::Table, m), c);
        }
    }
    const FilterFile file = ParseFilterText("E = O = 0..0\n", common::OperatorGames()[0]);
    ASSERT_EQ(file.errors.size(), 1u);
    EXPECT_NE(file.errors[0].find("no measure is named \"E = O\""), std::string::npos)
        << file.errors[0];
}

TEST(MeasureTable, TheStateFileOf6Of52HasItsFourteenLines) {
    // The lines of "state_dravix.txt", by measure: the "Table" measures.
    const MeasureTable& table = MeasureTable::Of(common::DravixGame());
    std::vector<std::string> byLine(static_cast<size_t>(table.StateLineCount()));
    for (const Measure* m : table.OfGrid(GridKind::Table))
        byLine.at(static_cast<size_t>(m->stateLine)) = m->header;
    EXPECT_EQ(byLine,
              (std::vector<std::string>{"First", "Last", "Min", "Max", "1..18", "19..36", "37..52",
                                        "Sum of 1..18", "Sum of 19..36", "Sum of 37..52", "E > O",
                                        "E < O", "E = O", "Sum"}));
    EXPECT_EQ(table.StateLineDefaults(), std::vector<std::string>(byLine.size(), "1"));
    EXPECT_EQ(StateFileName(common::DravixGame()), "state_dravix.txt");
    EXPECT_EQ(StateFileName(common::OperatorGames()[0]), "state_dravix_5x42.txt");
}

TEST(MeasureTable, TheRunBoardOfAGameWithoutEEqualsOReadsEachThresholdFromItsLine) {
    const Game& five = common::OperatorGames()[0];
    History history(".", five);
    history.LoadText("2 02.01.2001 1 2 3 4 5\r\n1 01.01.2001 10 20 30 40 41\r\n", false);
    ASSERT_EQ(history.DrawCount(), 2);
    std::vector<std::string> thresholds(static_cast<size_t>(StateFileLines(five)), "1");
    const size_t sumLine = static_cast<size_t>(MeasureTable::Of(five).Find("Sum")->stateLine);
    thresholds[sumLine] = "100";
    thresholds[sumLine - 1] = "x";  // the line of "E = O", not shown here
    const RunBoard board = BuildRunBoard(history, thresholds);
    ASSERT_EQ(board.grid->RowCount(), RunBoardRows(five) + 1);
    int sumRow = 0;
    for (int row = 1; row <= RunBoardRows(five); ++row) {
        EXPECT_NE(board.grid->Cell(kBoardMeasure, row), "E = O");
        EXPECT_NE(board.grid->Cell(kBoardThreshold, row), "x");
        if (board.grid->Cell(kBoardMeasure, row) == "Sum") sumRow = row;
    }
    ASSERT_GT(sumRow, 0);
    EXPECT_EQ(board.grid->Cell(kBoardThreshold, sumRow), "100");
    EXPECT_EQ(board.grid->Cell(kBoardBelow, sumRow), "1");  // 15, then 141
    // The thresholds by line, as the State window reads the file.
    EXPECT_EQ(BoardThresholds(five, {}, {"5"}).size(), thresholds.size());
    EXPECT_EQ(BoardThresholds(five, {}, {"5"})[0], "5");
    EXPECT_EQ(BoardThresholds(five, {}, {"5"})[1], "1");
}

}  // namespace
}  // namespace analyzer
