// The run board as data: its figures on hand-made histories, its rows and
// thresholds, and the messages of cells that hold no integer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analyzer/core/runboard.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

using Cells = std::vector<std::string>;
constexpr int kSumRow = 14;  // "Sum", the last measure of "Table"

// A draw whose "Sum" is sum (21 to 67): 1 2 3 4 5 and sum - 15.
std::string DrawWithSum(int number, int sum) {
    return std::to_string(number) + " 01.01.2001 1 2 3 4 5 " + std::to_string(sum - 15);
}

// The document of draws with these sums, newest first.
History WithSums(const std::vector<int>& sums, const std::string& separator = ".") {
    History history(separator, common::DravixGame());
    std::vector<std::string> lines;
    for (size_t i = 0; i < sums.size(); ++i)
        lines.push_back(DrawWithSum(static_cast<int>(sums.size() - i), sums[i]));
    history.LoadText(common::JoinLines(lines), true);
    return history;
}

// A board row from "Above" to its last column.
Cells Figures(const RunBoard& board, int row) {
    Cells cells;
    for (int c = kBoardAbove; c < kRunBoardColumns; ++c)
        cells.emplace_back(board.grid->Cell(c, row));
    return cells;
}

std::vector<std::string> SumThreshold(const std::string& threshold) {
    std::vector<std::string> thresholds(StateFileLines(common::DravixGame()), "1");
    thresholds[kSumRow - 1] = threshold;
    return thresholds;
}

struct SumCase {
    const char* name;
    std::vector<int> sums;  // newest first
    // Above, Below, Longest above/below, Average above/below, Reached,
    // Went on, Independent.
    Cells figures;
};

TEST(RunBoard, FiguresOfTheSumAgainstThreshold50) {
    const SumCase cases[] = {
        {"all above", {60, 55, 52}, {"3", "0", "3", "0", "3.00", "-", "0", "-", "100.00%"}},
        {"all below", {40, 30, 45}, {"0", "3", "0", "3", "-", "3.00", "0", "-", "100.00%"}},
        {"alternating",
         {60, 40, 60, 40},
         {"1", "0", "1", "1", "1.00", "1.00", "1", "0.00%", "50.00%"}},
        // A value equal to the threshold is on neither side, as "State" counts.
        {"newest equal", {50, 60, 60, 40}, {"0", "0", "2", "1", "2.00", "1.00", "-", "-", "-"}},
        {"equal splits a run",
         {60, 50, 60},
         {"1", "0", "1", "0", "1.00", "-", "1", "0.00%", "66.67%"}},
        {"one draw", {60}, {"1", "0", "1", "0", "1.00", "-", "0", "-", "100.00%"}},
        // Above runs 2, 3, 1 (current 2): one earlier run reached 2 and went on.
        {"runs of several lengths",
         {60, 60, 40, 60, 60, 60, 40, 60, 40},
         {"2", "0", "3", "1", "2.00", "1.00", "1", "100.00%", "66.67%"}},
        {"below, earlier runs broke",
         {40, 40, 60, 40, 40, 60, 40, 60},
         {"0", "2", "1", "2", "1.00", "1.67", "1", "0.00%", "62.50%"}},
    };
    for (const SumCase& c : cases) {
        const History history = WithSums(c.sums);
        const RunBoard board = BuildRunBoard(history, SumThreshold("50"));
        EXPECT_EQ(board.messages, Cells{}) << c.name;
        EXPECT_EQ(board.grid->Cell(kBoardThreshold, kSumRow), "50") << c.name;
        EXPECT_EQ(Figures(board, kSumRow), c.figures) << c.name;
    }
}

TEST(RunBoard, DecimalsWithTheDocumentsSeparator) {
    const RunBoard board = BuildRunBoard(WithSums({60, 50, 60}, ","), SumThreshold("50.5"));
    EXPECT_EQ(Figures(board, kSumRow),
              (Cells{"1", "0", "1", "1", "1,00", "1,00", "1", "0,00%", "66,67%"}));
}

TEST(RunBoard, OneRowPerMeasureWithItsThreshold) {
    const History history = WithSums({60, 40});
    std::vector<std::string> thresholds = {"10", "20"};  // the rest read "1"
    const RunBoard board = BuildRunBoard(history, thresholds);
    ASSERT_EQ(board.grid->RowCount(), RunBoardRows(common::DravixGame()) + 1);
    ASSERT_EQ(board.grid->ColCount(), kRunBoardColumns);
    EXPECT_EQ(board.grid->Cell(kBoardMeasure, 0), "Measure");
    EXPECT_EQ(board.grid->Cell(kBoardIndependent, 0), "Independent");
    const TextGrid& table = *history.Grid(StatisticsGrid::Table);
    const TextGrid& table2 = *history.Grid(StatisticsGrid::Table2);
    for (int row = 1; row <= RunBoardRows(common::DravixGame()); ++row) {
        const bool flag = row > StateFileLines(common::DravixGame());
        const std::string_view name =
            flag ? table2.Cell(kFirstFlagColumn + row - 1 - StateFileLines(common::DravixGame()), 0)
                 : table.Cell(kFirstStatColumn + row - 1, 0);
        EXPECT_EQ(board.grid->Cell(kBoardMeasure, row), name) << row;
        // The rest keep the start's "1": the history's median is used, a
        // flag's 0.5.
        const Measure& m = *MeasureTable::Of(common::DravixGame()).StateMeasures()[row - 1];
        const std::string threshold = flag       ? "0.5"
                                      : row <= 2 ? thresholds[row - 1]
                                      : m.flag   ? "0.5, a flag"
                                                 : "median " + MedianText(history, m);
        EXPECT_EQ(board.grid->Cell(kBoardThreshold, row), threshold) << row;
    }
    // Sums 60 and 40; the last numbers 45 and 25.
    EXPECT_EQ(board.grid->Cell(kBoardThreshold, kSumRow), "median 50");
    EXPECT_EQ(board.grid->Cell(kBoardThreshold, 2), "20");
    EXPECT_EQ(BuildRunBoard(history, {"10"}).grid->Cell(kBoardThreshold, 2), "median 35");
    EXPECT_EQ(board.grid->Cell(kBoardMeasure, 1), "First");
    EXPECT_EQ(board.grid->Cell(kBoardMeasure, RunBoardRows(common::DravixGame())), "Max Even");
    // "First" is 1 in both draws: below 10 twice.
    EXPECT_EQ(board.grid->Cell(kBoardBelow, 1), "2");
    // "Max Even": 45 is odd, 25 odd: both flags 0, below 0.5.
    EXPECT_EQ(board.grid->Cell(kBoardBelow, RunBoardRows(common::DravixGame())), "2");
}

TEST(RunBoard, ThresholdThatIsNoNumberReadsNInItsRowOnly) {
    const RunBoard board = BuildRunBoard(WithSums({60, 40}), SumThreshold("1,5"));
    EXPECT_EQ(board.grid->Cell(kBoardThreshold, kSumRow), "1,5");
    EXPECT_EQ(Figures(board, kSumRow), Cells(kRunBoardColumns - kBoardAbove, "N"));
    // "1..18": 5 in both draws, the median: neither above nor below it.
    EXPECT_EQ(board.grid->Cell(kBoardThreshold, 5), "median 5");
    EXPECT_EQ(board.grid->Cell(kBoardAbove, 5), "0");
    EXPECT_EQ(board.grid->Cell(kBoardBelow, 5), "0");
    EXPECT_EQ(board.messages, Cells{});
}

TEST(RunBoard, AThresholdNeverSetGivesWayToTheMedian) {
    const Measure& sum = *MeasureTable::Of(common::DravixGame()).Find("Sum");
    const Measure& oddFlag = *MeasureTable::Of(common::DravixGame()).Find("E > O");
    const Measure& evenFlag = *MeasureTable::Of(common::DravixGame()).Find("First Even");
    struct Case {
        const char* name;
        std::vector<int> sums;
        const Measure* measure;
        std::string given;
        UsedThreshold used;
    };
    const Case cases[] = {
        {"odd count", {60, 40, 52}, &sum, "1", {"52", "median 52"}},
        {"even count", {60, 40, 52, 41}, &sum, "1", {"46.5", "median 46.5"}},
        {"the start with spaces", {60, 40}, &sum, " 1 ", {"50", "median 50"}},
        {"set by the user", {60, 40}, &sum, "2", {"2", "2"}},
        {"not a number", {60, 40}, &sum, "x", {"x", "x"}},
        {"no draws", {}, &sum, "1", {"1", "1"}},
        {"a flag of Table", {60, 40}, &oddFlag, "1", {"0.5", "0.5, a flag"}},
        {"a flag set by the user", {60, 40}, &oddFlag, "0", {"0", "0"}},
        {"a flag of Table 2", {60, 40}, &evenFlag, "0.5", {"0.5", "0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UsedThreshold used = UsefulThreshold(WithSums(c.sums), *c.measure, c.given);
        EXPECT_EQ(used.text, c.used.text);
        EXPECT_EQ(used.label, c.used.label);
    }
    // The board counts against the median: 60 above 50, 40 below it (with
    // the start's "1" both would be above).
    const RunBoard board = BuildRunBoard(WithSums({60, 40}), SumThreshold("1"));
    EXPECT_EQ(board.grid->Cell(kBoardThreshold, kSumRow), "median 50");
    EXPECT_EQ(Figures(board, kSumRow),
              (Cells{"1", "0", "1", "1", "1.00", "1.00", "0", "-", "50.00%"}));
}

TEST(RunBoard, CellsWithoutIntegersGiveTheStateWindowsMessage) {
    // No draws: the grids' one data row is empty. Never loaded: five empty rows.
    History empty{".", common::DravixGame()};
    empty.LoadText("", true);
    const History neverLoaded{".", common::DravixGame()};
    for (const History* history : std::initializer_list<const History*>{&empty, &neverLoaded}) {
        const RunCount state = history->CountRunAbove(StatisticsGrid::Table, "1", kFirstStatColumn);
        ASSERT_TRUE(state.notInteger);
        const RunBoard board = BuildRunBoard(*history, {});
        EXPECT_EQ(board.messages, Cells{NotIntegerMessage(*state.notInteger)});
        EXPECT_EQ(board.messages, Cells{"'' is not a valid integer value"});
        for (int row = 1; row <= RunBoardRows(common::DravixGame()); ++row)
            EXPECT_EQ(Figures(board, row), Cells(kRunBoardColumns - kBoardAbove, "N")) << row;
    }
}

TEST(RunBoard, NextDrawAsOfADrawAndTheSummary) {
    // Every "Table" threshold but the Sum's is no number: those rows read
    // "N" and count no run. Newest and next draw are 1 2 3 4 5 and sum - 15
    // with sums of one parity, so the five even flags are equal in both and
    // their five runs go on.
    struct Case {
        const char* name;
        std::vector<int> sums;  // the full document's, newest first
        int slot;               // the as-of draw
        const char* nextDraw;   // the Sum row's verdict
        const char* summary;
    };
    const Case cases[] = {
        {"above, broken", {40, 60, 55}, 1, "broke", "As of draw 2: 5 of 6 runs went on in draw 3"},
        {"above, went on",
         {60, 56, 52},
         1,
         "went on",
         "As of draw 2: 6 of 6 runs went on in draw 3"},
        {"below, went on",
         {30, 46, 60},
         1,
         "went on",
         "As of draw 2: 6 of 6 runs went on in draw 3"},
        {"next equal to the threshold breaks",
         {50, 40},
         1,
         "broke",
         "As of draw 1: 5 of 6 runs went on in draw 2"},
        {"newest equal: no current run",
         {60, 50, 40},
         1,
         "-",
         "As of draw 2: 5 of 5 runs went on in draw 3"},
        {"as of the newest: no next draw", {60, 40}, 0, "-", "As of draw 2: no draw after it yet"},
    };
    std::vector<std::string> thresholds(StateFileLines(common::DravixGame()), "x");
    thresholds[kSumRow - 1] = "50";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const History full = WithSums(c.sums);
        const RunBoard board =
            BuildRunBoard(full.AsOf(c.slot), thresholds, NextDrawAfter(full, c.slot));
        ASSERT_EQ(board.grid->ColCount(), kRunBoardColumns + 1);
        EXPECT_EQ(board.grid->Cell(kBoardNextDraw, 0), "Next draw");
        EXPECT_EQ(board.grid->Cell(kBoardNextDraw, kSumRow), c.nextDraw);
        EXPECT_EQ(board.grid->Cell(kBoardNextDraw, 1), "N");
        for (int row = StateFileLines(common::DravixGame()) + 1;
             row <= RunBoardRows(common::DravixGame()); ++row)
            EXPECT_EQ(board.grid->Cell(kBoardNextDraw, row), c.slot > 0 ? "went on" : "-") << row;
        EXPECT_EQ(board.summary, c.summary);
        // The rest of the board is the cut document's own.
        const RunBoard plain = BuildRunBoard(full.AsOf(c.slot), thresholds);
        for (int row = 0; row <= RunBoardRows(common::DravixGame()); ++row) {
            for (int col = 0; col < kRunBoardColumns; ++col)
                EXPECT_EQ(board.grid->Cell(col, row), plain.grid->Cell(col, row));
        }
    }
    // Without a next draw asked for: no column, no summary.
    const RunBoard latest = BuildRunBoard(WithSums({60, 40}), thresholds);
    EXPECT_EQ(latest.grid->ColCount(), kRunBoardColumns);
    EXPECT_EQ(latest.summary, "");
}

TEST(RunBoard, ThresholdsFromTheStateFileOverTheRememberedOnes) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("dravix-board-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove(file);
    EXPECT_EQ(BoardThresholds(common::DravixGame(), file),
              Cells(StateFileLines(common::DravixGame()), "1"));
    Cells remembered(StateFileLines(common::DravixGame()), "7");
    EXPECT_EQ(BoardThresholds(common::DravixGame(), file, remembered), remembered);
    std::ofstream(file, std::ios::binary) << "18.5\r\n\r\nx";
    Cells expected = remembered;
    expected[0] = "18.5";
    expected[1] = "";
    expected[2] = "x";
    EXPECT_EQ(BoardThresholds(common::DravixGame(), file, remembered), expected);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace analyzer
