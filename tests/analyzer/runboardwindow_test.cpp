// The "Run board" window on the offscreen platform: opened by "Runs", its
// current runs equal to what "State" and "State 2" show, rebuilt when a
// threshold is saved in "State" and on every reload, sorted by any column,
// and copied as the export prints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <random>
#include <sstream>

#include "analyzer/core/export.h"
#include "analyzer/core/runboard.h"
#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/stringgrid.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/qt_printers.h"

namespace analyzer {
namespace {

// Thresholds near the middle of each "Table" measure, so that runs on both
// sides occur.
const char kStateFile[] =
    "20\r\n30\r\n8\r\n45\r\n2\r\n2.5\r\n1\r\n20\r\n60\r\n90\r\n0.5\r\n0.5\r\n0\r\n160\r\n";

// n random draws of six distinct numbers, newest first, the same every run.
std::string RandomHistory(int n, unsigned seed) {
    // The engine's sequence is fixed by the C++ standard, but how std::shuffle uses it is left to
    // the library, so the draws may differ between toolchains. The tests therefore compare
    // computed values and never name a drawn number.
    std::mt19937 random(seed);
    std::string text;
    // Counting down puts draw n on the first line and draw 1 on the last, the newest-first order
    // of the file.
    for (int i = n; i >= 1; --i) {
        std::vector<int> numbers(52);
        for (int k = 0; k < 52; ++k)
            numbers[static_cast<size_t>(k)] = k + 1;
        // Shuffling 1 to 52 and taking the first six gives distinct numbers without a check for
        // repeats.
        std::shuffle(numbers.begin(), numbers.end(), random);
        text += std::to_string(i) + " 01.01.2001";
        for (int k = 0; k < 6; ++k)
            text.append(" ").append(std::to_string(numbers[static_cast<size_t>(k)]));
        text += "\r\n";
    }
    return text;
}

// Holds one set of program windows on the test's own folder. A test writes its files, calls Start
// and then OpenBoard; the helpers dereference windows, which is null before Start and after a
// reset.
struct RunBoardWindowTest : ProgramFolderTest {
    std::unique_ptr<DravixWindows> windows;

    // Destroys the windows while the temporary folder still exists, since that folder is a member
    // of the base fixture. After a test that has already reset the pointer this does nothing.
    void TearDown() override { windows.reset(); }
    void Start() { windows = std::make_unique<DravixWindows>(Settings()); }
    QDialog* Board() { return Control<QDialog>(&windows->mainWindow, "TForm_Runs"); }
    StringGrid* BoardGrid() { return Control<StringGrid>(Board(), "StringGrid1"); }
    // Reads the grid behind the view, so a row number means the same measure however the view is
    // sorted. The text is copied, so it stays valid when the board is rebuilt.
    std::string Cell(int col, int row) { return std::string(BoardGrid()->Grid().Cell(col, row)); }
    // The ASSERT leaves this helper only: a test goes on after a failure here.
    void OpenBoard() {
        Control<QPushButton>(&windows->mainWindow, "Button_runs")->click();
        ASSERT_TRUE(Board()->isVisible());
    }
    // Joins role and column to the control's name, so "AboveLabel" and 3 look up "AboveLabel3".
    // The temporary string lives until the whole expression is done, so the pointer stays valid
    // during the search.
    static std::string Label(const QWidget& w, const char* role, int col) {
        return Control<QLabel>(&w, (role + std::to_string(col)).c_str())->text().toStdString();
    }
};

TEST_F(RunBoardWindowTest, RunsButtonBesideTheTableButtons) {
    Write("6x52.txt", RandomHistory(5, 1));
    Start();
    const QWidget& main = windows->mainWindow;
    auto* runs = Control<QPushButton>(&main, "Button_runs");
    const QPushButton* table = Control<QPushButton>(&main, "Button_Table");
    const QPushButton* table2 = Control<QPushButton>(&main, "Button_Table_2");
    const QPushButton* charts = Control<QPushButton>(&main, "Button_charts");
    EXPECT_EQ(runs->text(), "Runs");
    EXPECT_EQ(runs->size(), table2->size());
    EXPECT_EQ(runs->y(), table2->y());
    // The slot after "Charts", inside the window's width.
    EXPECT_EQ(runs->x() - charts->x(), table2->x() - table->x());
    EXPECT_LE(runs->geometry().right(), main.width());
    EXPECT_EQ(runs->font(), table2->font());
}

TEST_F(RunBoardWindowTest, EscWithThePopupMenuOpenClosesTheMenuOnly) {
    Write("6x52.txt", RandomHistory(5, 1));
    Start();
    OpenBoard();
    // The viewport is the part of the grid that takes mouse and context menu events. The later Esc
    // keys are sent there too, so they must find their way up to the board to maximise it.
    ExpectEscClosesThePopupMenuOnly(Board(), BoardGrid()->viewport());
}

TEST_F(RunBoardWindowTest, CurrentRunsAreWhatStateAndState2Show) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Write("6x52.txt", RandomHistory(40, seed));
        Write("state_dravix.txt", kStateFile);
        Start();
        OpenBoard();
        EXPECT_EQ(Board()->windowTitle(), "Run board");
        ASSERT_EQ(BoardGrid()->Grid().RowCount(), RunBoardRows(common::DravixGame()) + 1);

        StateWindow& state = windows->stateWindow;
        windows->tableWindow.show();
        state.show();
        Control<QPushButton>(&state, "Button_Calculate")->click();
        for (int c = kFirstStatColumn;
             c <= LastStatisticColumn(common::DravixGame(), StatisticsGrid::Table); ++c) {
            const int row = c - kFirstStatColumn + 1;
            const std::string given =
                Control<QLineEdit>(&state, ("ThresholdEdit" + std::to_string(c)).c_str())
                    ->text()
                    .toStdString();
            // A threshold set in "State" counts the same runs on the board;
            // one never set (the start's "1") gives way to the median there.
            const Measure& m = StatisticMeasure(common::DravixGame(), StatisticsGrid::Table, c);
            const UsedThreshold used = UsefulThreshold(windows->history, m, given);
            EXPECT_EQ(Cell(kBoardThreshold, row), used.label);
            // The seventh line of the state file is "1", which counts as never set and gives way
            // to the median, or to 0.5 for a flag. Should that median itself be 1, the texts agree
            // and the labels of "State" are still the right figures to compare.
            if (used.text == given) {
                EXPECT_EQ(Cell(kBoardAbove, row), Label(state, "AboveLabel", c)) << c;
                EXPECT_EQ(Cell(kBoardBelow, row), Label(state, "BelowLabel", c)) << c;
            } else {
                EXPECT_NE(used.label, given);
                const History& h = windows->history;
                // "State" has counted against the given text, so its labels are no measure here;
                // the expected runs come straight from the history with the threshold the board
                // used.
                EXPECT_EQ(Cell(kBoardAbove, row),
                          h.CountRunAbove(StatisticsGrid::Table, used.text, c).text)
                    << c;
                EXPECT_EQ(Cell(kBoardBelow, row),
                          h.CountRunBelow(StatisticsGrid::Table, used.text, c).text)
                    << c;
            }
        }
        state.hide();

        State2Window& state2 = windows->state2Window;
        windows->table2Window.show();
        state2.show();
        Control<QPushButton>(&state2, "Button_Calculate")->click();
        for (int c = kFirstFlagColumn;
             c <= LastStatisticColumn(common::DravixGame(), StatisticsGrid::Table2); ++c) {
            // The flags of "Table 2" follow the measures of "Table": with 14 of those, the first
            // flag is on row 14 + 0 + 1 = 15, row 0 being the header.
            const int row =
                static_cast<int>(
                    StatisticMeasures(common::DravixGame(), StatisticsGrid::Table).size()) +
                c - kFirstFlagColumn + 1;
            EXPECT_EQ(Cell(kBoardAbove, row), Label(state2, "AboveLabel", c)) << c;
            EXPECT_EQ(Cell(kBoardBelow, row), Label(state2, "BelowLabel", c)) << c;
        }
        state2.hide();
        // Ends this seed's windows before the next Start, which would otherwise build the new set
        // while the old one still existed.
        windows.reset();
    }
}

TEST_F(RunBoardWindowTest, ThresholdSavedInStateAndReloadsRebuildTheBoard) {
    // Sums 141, 161, 297, 21, newest first.
    Write("6x52.txt",
          "4 04.01.2001 40 3 22 17 8 51\r\n3 03.01.2001 5 12 19 36 37 52\r\n"
          "2 02.01.2001 50 51 52 49 48 47\r\n1 01.01.2001 1 2 3 4 5 6\r\n");
    Start();
    OpenBoard();
    // The row of "Sum" on the board, and its column in "State".
    const Measure& sumMeasure = *MeasureTable::Of(common::DravixGame()).Find("Sum");
    // Row 0 holds the headers, so 0 can stand for "not found".
    int sum = 0;
    for (int row = 1; row <= RunBoardRows(common::DravixGame()); ++row)
        if (Cell(kBoardMeasure, row) == "Sum") sum = row;
    ASSERT_GT(sum, 0);
    const std::string sumEdit =
        "ThresholdEdit" +
        std::to_string(StatisticColumn(common::DravixGame(), StatisticsGrid::Table, sumMeasure));
    // No state file: the median of the sums 21, 141, 161, 297, with 161
    // and 297 above it.
    EXPECT_EQ(Cell(kBoardThreshold, sum), "median 151");
    // The median is (141 + 161) / 2 = 151. The newest sum, 141, is below it and the one before,
    // 161, above, so the current run is one draw below.
    EXPECT_EQ(Cell(kBoardAbove, sum), "0");
    EXPECT_EQ(Cell(kBoardBelow, sum), "1");

    // "Stat" of "Table": type 150 under "Sum" and close the window.
    windows->tableWindow.show();
    // The click on "Stat" returns only when the modal window is closed, so the typing and closing
    // must come from a timer started beforehand.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this, &sumEdit] {
        StateWindow* state = &windows->stateWindow;
        if (QApplication::activeModalWidget() != state) return;
        Control<QLineEdit>(state, sumEdit.c_str())->setText("150");
        // Closing is left to the event loop, so the poll's own callback has finished by then.
        QTimer::singleShot(0, [state] { state->close(); });
    });
    poll.start();
    Control<QPushButton>(&windows->tableWindow, "Button_Stat")->click();
    poll.stop();
    // 150 also lies between 141 and 161, so the two counts stay as they were with the median; this
    // cell is what shows the rebuild.
    EXPECT_EQ(Cell(kBoardThreshold, sum), "150");
    EXPECT_EQ(Cell(kBoardAbove, sum), "0");
    EXPECT_EQ(Cell(kBoardBelow, sum), "1");

    // An update: the board follows the new draws.
    Write("6x52.txt", "9 09.09.2009 50 51 52 49 48 47\r\n");
    windows->mainWindow.WndProc(1);
    // The only sum is now 297, above the saved 150. Had the threshold been lost, the median would
    // be 297 itself and the count 0.
    EXPECT_EQ(Cell(kBoardAbove, sum), "1");
    EXPECT_EQ(Control<QLabel>(Board(), "Label_message")->text(), "");

    // A file without a correct line: the "State" windows' message.
    {
        ModalBoxes boxes;
        Write("6x52.txt", "no draw\r\n");
        windows->mainWindow.WndProc(1);
    }
    // With no draw the data row's cells are empty, hence nothing between the quotes.
    EXPECT_EQ(Control<QLabel>(Board(), "Label_message")->text(), "'' is not a valid integer value");
    EXPECT_EQ(Cell(kBoardAbove, sum), "N");
}

TEST_F(RunBoardWindowTest, SortsByAnyColumnAndCopiesWhatItShows) {
    Write("6x52.txt", RandomHistory(60, 7));
    Write("state_dravix.txt", kStateFile);
    Start();
    OpenBoard();
    // The clicks below aim at positions taken from the view, which must be laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Board()));
    StringGrid* grid = BoardGrid();

    // Unsorted, "Copy All" is the export's text.
    std::ostringstream exported;
    std::ostringstream errors;
    // The export gets the window's decimal separator, as averages and percentages are printed with
    // it and the texts must match exactly.
    ASSERT_EQ(RunExport({"runs"}, folder, windows->history.DecimalSeparator(), exported, errors),
              0);
    Control<QAction>(Board(), "CopyAll1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), exported.str());

    for (const int col : {int(kBoardLongestAbove), int(kBoardAverageBelow), int(kBoardWentOn),
                          int(kBoardIndependent), int(kBoardMeasure)}) {
        SCOPED_TRACE(col);
        grid->sortByColumn(col, Qt::DescendingOrder);
        // A snapshot in the order shown, used both to check the sorting and to build the expected
        // clipboard texts.
        const TextGrid shown = grid->ShownGrid();
        for (int r = 2; r <= RunBoardRows(common::DravixGame()); ++r) {
            const std::string_view a = shown.Cell(col, r - 1);
            const std::string_view b = shown.Cell(col, r);
            if (col == kBoardMeasure) {
                EXPECT_GE(a, b);
            } else if (a != "-" && b != "-") {
                // std::stod stops at the percent sign, so "62.50%" compares as 62.5.
                EXPECT_GE(std::stod(std::string(a)), std::stod(std::string(b))) << a << " " << b;
            } else {
                // The pair "-", "3.00" passes, while "3.00", "-" fails.
                EXPECT_EQ(a, "-");  // texts after every number ascending, so first descending
            }
        }
        Control<QAction>(Board(), "CopyAll1")->trigger();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
                  CopyAllText(shown, RunBoardRows(common::DravixGame())));

        // A double-click copies the column in the order shown.
        const QPoint at = grid->visualRect(grid->model()->index(0, kBoardThreshold)).center();
        // The column clicked is not among those sorted by, so its copied order has to follow the
        // sorting of another column.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
                  CopyColumnText(shown, kBoardThreshold, RunBoardRows(common::DravixGame())));
    }
    // The model keeps the board's own order.
    EXPECT_EQ(Cell(kBoardMeasure, 1), "First");
}

}  // namespace
}  // namespace analyzer
