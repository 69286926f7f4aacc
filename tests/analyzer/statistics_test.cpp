// The statistics windows on the offscreen platform: built at each show,
// copies, Esc, the resize rule, the State windows' layout, calculation,
// thresholds and state file, and the modal chain from the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "analyzer/core/tables.h"
#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/stringgrid.h"
#include "analyzer/stats/runstats.h"
#include "common/textfile.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/qt_printers.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

// Newest draw first, so draw 4 fills row 1 of a grid and draw 1 row 4. The expected values below
// rest on three things here: every draw has three even and three odd numbers, every sum is odd,
// and the numbers of draw 4 are not sorted.
const char kFourDraws[] =
    "4 04.01.2001 40 3 22 17 8 51\r\n"    // sum 141
    "3 03.01.2001 5 12 19 36 37 52\r\n"   // sum 161
    "2 02.01.2001 50 51 52 49 48 47\r\n"  // sum 297
    "1 01.01.2001 1 2 3 4 5 6\r\n";       // sum 21

// Fixture that holds one full set of analyzer windows over a program folder. A test writes its
// draw and state files first, then calls Start(), and shows a table window before the State window
// that goes with it, because the table's grid is filled at show and State takes its headers and
// values from there. The static helpers find controls by object name, and columns are numbered as
// in the grid.
struct StatisticsTest : ProgramFolderTest {
    // Null until Start() runs or a test builds the set itself with another game in its settings.
    std::unique_ptr<DravixWindows> windows;

    void TearDown() override { windows.reset(); }
    // A second call stands for a restart of the program: only what is in the files carries over.
    // The reset comes first because a plain assignment would build the new windows while the old
    // ones were still alive.
    void Start() {
        windows.reset();
        windows = std::make_unique<DravixWindows>(Settings());
    }
    StateWindow& Stat() { return windows->stateWindow; }
    // The cells behind a window's grid, addressed as Cell(column, row) with the headers in row 0:
    // Cell(15, 3) is column 15 of the third draw from the top.
    static const TextGrid& GridOf(const QWidget* w) {
        return Control<StringGrid>(w, "StringGrid1")->Grid();
    }
    static QPushButton* Button(const QWidget* w, const char* name) {
        return Control<QPushButton>(w, name);
    }
    // Object name of a per-column control: role "ThresholdEdit" and column 9 give
    // "ThresholdEdit9".
    static std::string Name(const char* role, int col) { return role + std::to_string(col); }
    // The temporary string behind c_str() lives until the end of the full expression, so it
    // outlasts the lookup.
    static QLineEdit* Edit(const QWidget& w, int col) {
        return Control<QLineEdit>(&w, Name("ThresholdEdit", col).c_str());
    }
    static QLabel* Label(const QWidget& w, const char* role, int col) {
        return Control<QLabel>(&w, Name(role, col).c_str());
    }
    static QString Above(const QWidget& w, int col) { return Label(w, "AboveLabel", col)->text(); }
    static QString Below(const QWidget& w, int col) { return Label(w, "BelowLabel", col)->text(); }
    // The four controls of every column stand at their designed tops, the
    // column at its designed left edge or, where the column before needs
    // the room, further right; no two controls overlap, and every one is
    // inside the window.
    static void ExpectColumnsApart(const QDialog& w, const Game& game, StatisticsGrid grid) {
        // The least space between two neighbouring columns, the same 10 that the SpreadColumns
        // tests below pass in.
        constexpr int kGap = 10;
        const int first = FirstStatisticColumn(grid);
        const int last = LastStatisticColumn(game, grid);
        const auto place = [&](int c) { return StateColumnPlace(game, grid, c); };
        // Collects the controls that take part in the overlap check. The button is in it from the
        // start, since a column pushed to the right could run into it.
        std::vector<QWidget*> all{Button(&w, "Button_Calculate")};
        // Right edge of the widest control in the previous column; it decides whether the next
        // column can keep its designed place.
        int rowRight = 0;
        for (int c = first; c <= last; ++c) {
            SCOPED_TRACE(c);
            const ColumnPlace p = place(c);
            QLabel* head = Label(w, "HeadLabel", c);
            QLabel* above = Label(w, "AboveLabel", c);
            QLineEdit* edit = Edit(w, c);
            QLabel* below = Label(w, "BelowLabel", c);
            EXPECT_EQ(head->y(), p.top + 10);
            EXPECT_EQ(above->y(), p.top + 30);
            EXPECT_EQ(edit->geometry(), QRect(head->x(), p.top + 50, 40, 21));
            EXPECT_EQ(below->y(), p.top + 80);
            EXPECT_EQ(above->x(), head->x());
            EXPECT_EQ(below->x(), head->x());
            // A column starts a row when it is the first or when its top differs from that of the
            // column before. The test for the first column stands in front, so place() is not
            // asked about a column before the range.
            const bool newRow = c == first || place(c - 1).top != p.top;
            // With designed edges 10, 90 and 170 and widths 70, 84 and 84, the second column keeps
            // 90, as 80 + 10 fits. It ends at 174, so the third has to stand at 184 instead of
            // 170.
            if (newRow || rowRight + kGap <= p.left) {
                EXPECT_EQ(head->x(), p.left);  // room: as designed
            } else {
                EXPECT_EQ(head->x(), rowRight + kGap);
            }
            // A hidden "below" label takes no room, so its width must not push the next column.
            // isVisible() is true only in a shown window, so the caller has to show the window
            // first.
            rowRight = head->x() + std::max({head->width(), edit->width(), above->width(),
                                             below->isVisible() ? below->width() : 0});
            for (QWidget* control : {static_cast<QWidget*>(head), static_cast<QWidget*>(above),
                                     static_cast<QWidget*>(edit), static_cast<QWidget*>(below)}) {
                // Hidden labels are left out, as they cannot cover anything on the screen.
                if (control->isVisible()) all.push_back(control);
            }
        }
        // Each pair is compared once, because j starts behind i; a failure names both controls.
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(w.rect().contains(all[i]->geometry()))
                << all[i]->objectName().toStdString();
            for (size_t j = i + 1; j < all.size(); ++j) {
                EXPECT_FALSE(all[i]->geometry().intersects(all[j]->geometry()))
                    << all[i]->objectName().toStdString() << " and "
                    << all[j]->objectName().toStdString();
            }
        }
    }
    // The state file of the default game as lines, or an empty list when it cannot be read, so a
    // missing file fails a comparison instead of ending the test. The member hides the free
    // function of the same name, which is why the tests write analyzer::StateFileLines for the
    // number of lines a game needs.
    std::vector<std::string> StateFileLines() {
        return common::ReadTextLines(folder / "state_dravix.txt")
            .value_or(std::vector<std::string>{});
    }
};

// Follows one table window through a show, a reload of the draw file while it is open, and a
// second show, to tell what is fixed at show from what follows the history at once.
TEST_F(StatisticsTest, TableIsBuiltAtEachShowAndKeptUntilTheNext) {
    Write("6x52.txt", kFourDraws);
    Start();
    TableWindow& table = windows->tableWindow;
    table.show();
    EXPECT_EQ(table.windowTitle(), "Table");
    // The header row and four draws.
    EXPECT_EQ(GridOf(&table).RowCount(), 5);
    EXPECT_EQ(GridOf(&table).Cell(2, 1), "40");  // as drawn, though the main grid is sorted
    EXPECT_EQ(GridOf(&table).Cell(15, 3), "297");

    // A reload under the open window: the grid stays, the copies count the
    // new DrawCount.
    Write("6x52.txt", "9 09.09.2009 1 2 3 4 5 6\r\n");
    // Makes the program read the draw file again, which now holds a single draw.
    windows->mainWindow.WndProc(1);
    EXPECT_EQ(GridOf(&table).Cell(0, 1), "4");
    Control<QAction>(&table, "CopyAll1")->trigger();
    // Two line ends, the header's and one draw's, although the grid on the screen still has four
    // draws.
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 2);
    // Only hiding and showing again rebuilds the grid: now the header and draw 9.
    table.hide();
    table.show();
    EXPECT_EQ(GridOf(&table).RowCount(), 2);
    EXPECT_EQ(GridOf(&table).Cell(0, 1), "9");
}

TEST_F(StatisticsTest, DoubleClickCopiesAColumnAndTheCaptionStays) {
    Write("6x52.txt", kFourDraws);
    Start();
    for (TableWindowBase* w : {static_cast<TableWindowBase*>(&windows->tableWindow),
                               static_cast<TableWindowBase*>(&windows->table2Window)}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Column 9 of the first table is "Sum of 1..18", column 3 of the second is "Sum Even".
        const int col = w == &windows->tableWindow ? 9 : 3;
        StringGrid* grid = Control<StringGrid>(w, "StringGrid1");
        // The model takes the row first and the column second, the reverse of Cell(column, row).
        const QPoint at = grid->visualRect(grid->model()->index(1, col)).center();
        // A double click from a real mouse begins with a single click, so one is sent before it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {},
                            at);  // QTest leaves the button down
        if (w == &windows->tableWindow) {
            EXPECT_EQ(w->windowTitle(), "Sum of 1..18");
            // Per draw the numbers up to 18 are added: 3 + 17 + 8 = 28, 5 + 12 = 17, none in draw
            // 2, and 1 to 6 give 21.
            EXPECT_EQ(QApplication::clipboard()->text(), "Sum of 1..18\r\n28\r\n17\r\n0\r\n21\r\n");
        } else {
            EXPECT_EQ(w->windowTitle(), "Sum Even");
            // The sums 141, 161, 297 and 21 are all odd, so every flag is 0.
            EXPECT_EQ(QApplication::clipboard()->text(), "Sum Even\r\n0\r\n0\r\n0\r\n0\r\n");
        }
        // The caption set by the double click has to outlive a hide and show, although the grid is
        // built anew.
        const QString caption = w->windowTitle();
        w->hide();
        w->show();
        EXPECT_EQ(w->windowTitle(), caption);
        w->hide();
    }
}

TEST_F(StatisticsTest, TableEscResizeAndDesign) {
    Write("6x52.txt", kFourDraws);
    Start();
    Table2Window& table = windows->table2Window;
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    EXPECT_EQ(table.windowTitle(), "Table 2");
    EXPECT_EQ(Button(&table, "Button_Stat")->text(), "Stat 2");
    EXPECT_EQ(Button(&table, "Button_Stat")->geometry(), QRect(8, 8, 75, 25));
    StringGrid* grid = Control<StringGrid>(&table, "StringGrid1");
    // Two heights, so that a fixed grid size cannot pass. The grid is 70 less than the outer
    // height, frame included, and still ends on the window's bottom edge, so the strip above it is
    // 70 less the height of the frame.
    for (int height : {502, 650}) {
        table.resize(table.width(), height);
        const int h = OuterHeight(&table);
        EXPECT_EQ(grid->height(), h - 70);
        EXPECT_EQ(grid->geometry().bottom(),
                  table.height() - 1);  // on the bottom edge
        EXPECT_EQ(grid->width(), table.width());
    }
    // Esc switches between maximized and normal instead of closing the dialog, which is what
    // QDialog does by default. With Shift it changes nothing. The last Esc goes to the window
    // itself, so the key must work with or without the grid as its receiver.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(table.isMaximized());
    QTest::keyClick(grid, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(table.isMaximized());
    EXPECT_TRUE(table.isVisible());  // Esc never closes the window
    QTest::keyClick(&table, Qt::Key_Escape);
    EXPECT_FALSE(table.isMaximized());
    EXPECT_TRUE(table.isVisible());
}

TEST_F(StatisticsTest, TablesEscWithThePopupMenuOpenClosesTheMenuOnly) {
    Write("6x52.txt", kFourDraws);
    Start();
    for (QDialog* table : {static_cast<QDialog*>(&windows->tableWindow),
                           static_cast<QDialog*>(&windows->table2Window)}) {
        SCOPED_TRACE(table->windowTitle().toStdString());
        ExpectEscClosesThePopupMenuOnly(table,
                                        Control<StringGrid>(table, "StringGrid1")->viewport());
        table->hide();
    }
}

TEST_F(StatisticsTest, EnterPressesTheFocusedButtonOfEveryStatisticsWindow) {
    Write("6x52.txt", kFourDraws);
    Start();
    int statShown = 0;
    // A counter takes the place of the State windows, which would otherwise open modally and hold
    // up the test at the button press.
    windows->tableWindow.SetStatWindow([&] { ++statShown; });
    windows->table2Window.SetStatWindow([&] { ++statShown; });
    for (QDialog* w : {static_cast<QDialog*>(&windows->tableWindow),
                       static_cast<QDialog*>(&windows->table2Window)}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        ExpectEnterPressesTheFocusedButton(w);
        w->hide();
    }
    // Two presses in each of the two tables.
    EXPECT_EQ(statShown, 2 * 2);
    // Runs after the loop over the tables, whose show has filled the grids that "Calculate" reads
    // here.
    for (QDialog* w :
         {static_cast<QDialog*>(&Stat()), static_cast<QDialog*>(&windows->state2Window)}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->show();
        // Column 15 is "Sum" in State, column 3 is "Sum Even" in State 2. The 150 replaces the
        // default, so the counts checked below can come only from a calculation that ran.
        Edit(*w, w == &Stat() ? 15 : 3)->setText("150");
        ExpectEnterPressesTheFocusedButton(w);
        // "Calculate" did calculate: Sum 141 161 297 21 against 150, or the
        // flags of "Sum Even" (0 0 0 0) against 150.
        EXPECT_EQ(Below(*w, w == &Stat() ? 15 : 3), w == &Stat() ? "1" : "4");
        w->hide();
    }
}

TEST_F(StatisticsTest, TablesFitDrawNumbersOfFiveDigitsAndMore) {
    // Draw numbers of seven, six and five digits, so the column has to be as wide as its longest
    // entry.
    Write("6x52.txt",
          "1234567 03.01.2001 40 3 22 17 8 51\r\n"
          "123456 02.01.2001 5 12 19 36 37 52\r\n"
          "12345 01.01.2001 5 6 7 8 9 10\r\n");
    Start();
    for (QDialog* table : {static_cast<QDialog*>(&windows->tableWindow),
                           static_cast<QDialog*>(&windows->table2Window)}) {
        SCOPED_TRACE(table->windowTitle().toStdString());
        table->show();
        ExpectCellsFit(Control<StringGrid>(table, "StringGrid1"));
        ExpectHeadersFit(Control<StringGrid>(table, "StringGrid1"));
        table->hide();
    }
}

TEST_F(StatisticsTest, TablesTabBetweenTheirControlsAndFitTheirHeaders) {
    Write("6x52.txt", kFourDraws);
    for (const bool table2 : {false, true}) {
        SCOPED_TRACE(table2);
        // A new set of windows for each pass, so the second table starts without focus or open
        // windows left from the first.
        Start();
        QDialog* table = table2 ? static_cast<QDialog*>(&windows->table2Window)
                                : static_cast<QDialog*>(&windows->tableWindow);
        StringGrid* grid = Control<StringGrid>(table, "StringGrid1");
        ExpectTabOrder(table, {grid, Button(table, "Button_Stat")});
        ExpectHeadersFit(grid);
    }
}

TEST_F(StatisticsTest, StateLayoutFollowsTheTableHeaders) {
    Write("6x52.txt", kFourDraws);
    Start();
    // Shown first, because the head labels of State repeat the header row of this grid.
    windows->tableWindow.show();
    Stat().show();
    EXPECT_EQ(Stat().windowTitle(), "State");
    // As designed, or wider where the head labels need it in the font shown.
    EXPECT_EQ(Stat().height(), 222);
    EXPECT_GE(Stat().width(), 481);
    EXPECT_EQ(Button(&Stat(), "Button_Calculate")->geometry(), QRect(392, 48, 75, 25));
    // One threshold edit for each measure of the game, no more and no fewer.
    ASSERT_EQ(Stat().findChildren<QLineEdit*>().size(),
              StatisticMeasures(common::DravixGame(), StatisticsGrid::Table).size());
    ExpectColumnsApart(Stat(), common::DravixGame(), StatisticsGrid::Table);
    for (int c = kFirstStatColumn;
         c <= LastStatisticColumn(common::DravixGame(), StatisticsGrid::Table); ++c) {
        SCOPED_TRACE(c);
        // Columns 12 to 14 are the flags "E > O", "E < O" and "E = O"; State hides their "below"
        // count but still computes it.
        EXPECT_EQ(Label(Stat(), "BelowLabel", c)->isVisible(), c < 12 || c > 14);
        EXPECT_EQ(Label(Stat(), "HeadLabel", c)->text().toStdString(),
                  GridOf(&windows->tableWindow).Cell(c, 0));
        EXPECT_EQ(Edit(Stat(), c)->text(), "1");
        EXPECT_EQ(Above(Stat(), c), "N");
    }
    EXPECT_EQ(Label(Stat(), "HeadLabel", 9)->text(), "Sum of 1..18");
    Stat().hide();
    // Counted straight after hide(), with no event loop in between, so the controls must be gone
    // by the time it returns.
    EXPECT_EQ(Stat().findChildren<QLineEdit*>().size(), 0);  // destroyed at hide
    EXPECT_EQ(Stat().findChildren<QLabel*>().size(), 0);
}

// Label widths depend on the headers, and those differ from game to game, so the layout rule is
// checked for every game and both State windows.
TEST_F(StatisticsTest, StateLabelsGetTheRoomTheyNeedInEveryGame) {
    for (const Game& game : common::OperatorGames()) {
        SCOPED_TRACE(std::string(game.name));
        MainWindowSettings settings = Settings();
        settings.game = &game;
        {
            // No draw file was written for these games. The guard takes the message box that
            // building the windows brings up and ends with the block, so later boxes are not
            // hidden by it.
            ModalBoxes noDrawFile;
            windows = std::make_unique<DravixWindows>(settings);
        }
        windows->tableWindow.show();
        Stat().show();
        ExpectColumnsApart(Stat(), game, StatisticsGrid::Table);
        Stat().hide();
        windows->table2Window.show();
        windows->state2Window.show();
        ExpectColumnsApart(windows->state2Window, game, StatisticsGrid::Table2);
        windows->state2Window.hide();
        // Ends this game's windows before the next pass builds its own.
        windows.reset();
    }
}

// "Above" and "below" count how many draws in a row, from the newest on, lie over or under the
// threshold. The first draw on the other side ends the run.
TEST_F(StatisticsTest, CalculateRunsOfEveryColumn) {
    Write("6x52.txt", kFourDraws);
    Start();
    windows->tableWindow.show();
    Stat().show();
    // 141 is under 150 and 161 is over it, so the run below is 1 and the run above is 0, although
    // 21 is under 150 as well.
    Edit(Stat(), 15)->setText("150");  // Sum: 141 161 297 21
    // A refused threshold gives N in its own column and leaves the others to be calculated.
    Edit(Stat(), 2)->setText("1,5");   // comma: no number
    Edit(Stat(), 12)->setText("0.5");  // E > O: 0 0 0 0 (three even numbers each)
    Button(&Stat(), "Button_Calculate")->click();
    EXPECT_EQ(Above(Stat(), 15), "0");
    EXPECT_EQ(Below(Stat(), 15), "1");
    EXPECT_EQ(Above(Stat(), 2), "N");
    EXPECT_EQ(Below(Stat(), 2), "N");
    EXPECT_EQ(Above(Stat(), 12), "0");
    EXPECT_EQ(Below(Stat(), 12), "4");  // computed though not shown: every draw
    EXPECT_EQ(Above(Stat(), 14), "0");  // threshold 1 on a flag: never above
    // 3, 5 and 47 are over 1, but the fourth value equals it, and an equal value is not above: the
    // run is 3.
    EXPECT_EQ(Above(Stat(), 4), "3");   // Min: 3 5 47 1 over 1
    // The main window's averages keep the user's decimal separator.
    windows->mainWindow.WndProc(1);
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    // The average of the newest draw, 141 / 6 = 23.50.
    EXPECT_EQ(GridOf(&windows->mainWindow).Cell(9, 1), "23" + separator + "50");
}

TEST_F(StatisticsTest, AThresholdThatIsNoNumberSaysWhyOnItsNs) {
    Write("6x52.txt", kFourDraws);
    Start();
    windows->tableWindow.show();
    Stat().show();
    Edit(Stat(), 15)->setText("150");
    // A decimal comma, nothing, a blank, a word, and a number with a letter behind it: none is
    // accepted, not even for the part that could be read.
    for (const char* threshold : {"1,5", "", " ", "abc", "1.5x"}) {
        SCOPED_TRACE(std::string("threshold '") + threshold + "'");
        Edit(Stat(), 2)->setText(threshold);
        Button(&Stat(), "Button_Calculate")->click();
        const QString why = QString::fromStdString(stats::ThresholdRefusal(threshold));
        // With an empty reason the tooltip checks below would pass on controls that show no
        // tooltip at all.
        ASSERT_FALSE(why.isEmpty());
        EXPECT_EQ(Above(Stat(), 2), "N");
        EXPECT_EQ(Below(Stat(), 2), "N");
        EXPECT_EQ(Label(Stat(), "AboveLabel", 2)->toolTip(), why);
        EXPECT_EQ(Label(Stat(), "BelowLabel", 2)->toolTip(), why);
        EXPECT_EQ(Edit(Stat(), 2)->toolTip(), why);
        // The other columns count, and say nothing.
        EXPECT_EQ(Above(Stat(), 15), "0");
        EXPECT_EQ(Label(Stat(), "AboveLabel", 15)->toolTip(), "");
    }
    // Mended, the column counts and its tooltips go.
    Edit(Stat(), 2)->setText("1.5");
    Button(&Stat(), "Button_Calculate")->click();
    // Any count will do here; what matters is that the N and all three tooltips are gone after the
    // next calculation.
    EXPECT_NE(Above(Stat(), 2), "N");
    EXPECT_EQ(Label(Stat(), "AboveLabel", 2)->toolTip(), "");
    EXPECT_EQ(Label(Stat(), "BelowLabel", 2)->toolTip(), "");
    EXPECT_EQ(Edit(Stat(), 2)->toolTip(), "");
}

TEST_F(StatisticsTest, CellWithoutAnIntegerIsReportedAndStopsTheCalculation) {
    {
        ModalBoxes missingFile;
        Start();  // no draw file: the grids keep their empty rows
    }
    windows->tableWindow.show();
    Stat().show();
    // Column 2 is refused before its cells are read, so column 3 is the first to meet an empty
    // cell.
    Edit(Stat(), 2)->setText("abc");  // gives N without reading a cell
    {
        ModalBoxes boxes;
        Button(&Stat(), "Button_Calculate")->click();
        // One message, not one for each remaining column: the first bad cell ends the whole
        // calculation.
        EXPECT_EQ(boxes.texts, QStringList{"'' is not a valid integer value"});
    }
    EXPECT_EQ(Above(Stat(), 2), "N");
    EXPECT_EQ(Above(Stat(), 3), "N");  // the calculation stopped at column 3
}

TEST_F(StatisticsTest, ThresholdsSurviveShowsAndRestartsThroughTheStateFile) {
    Write("6x52.txt", kFourDraws);
    Start();
    windows->tableWindow.show();
    Stat().show();
    Stat().hide();  // first show without a state file: fourteen lines of 1
    EXPECT_EQ(StateFileLines(),
              std::vector<std::string>(
                  static_cast<size_t>(analyzer::StateFileLines(common::DravixGame())), "1"));
    Stat().show();
    Edit(Stat(), 9)->setText("18.5");
    Edit(Stat(), 3)->setText("");
    Stat().hide();
    EXPECT_EQ(StateFileLines()[7], "18.5");
    // An empty threshold is still written as an empty line; left out, it would move all thresholds
    // behind it up by one column.
    EXPECT_EQ(StateFileLines()[1], "");

    Start();  // a new run of the program
    windows->tableWindow.show();
    Stat().show();
    EXPECT_EQ(Edit(Stat(), 9)->text(), "18.5");
    EXPECT_EQ(Edit(Stat(), 3)->text(), "");
    Stat().hide();
}

// State remembers the file as it was at show and compares at hide. The question's answer decides
// which thresholds end up in the file, in the notifier and in the next show of State.
TEST_F(StatisticsTest, AStateFileChangedByAnotherProgramIsAskedAboutBeforeTheSave) {
    Write("6x52.txt", kFourDraws);
    const fs::path stateFile = folder / "state_dravix.txt";
    std::vector<std::string> theirs(analyzer::StateFileLines(common::DravixGame()), "1");
    theirs[13] = "150";  // "Sum"
    std::vector<std::string> ours(analyzer::StateFileLines(common::DravixGame()), "1");
    ours[7] = "18.5";  // column 9
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool oursSaved;
    };
    for (const Case& c :
         {Case{"overwrite", QMessageBox::Yes, true}, Case{"keep theirs", QMessageBox::No, false}}) {
        SCOPED_TRACE(c.name);
        // Each pass starts without a file, so the one written while State is open is a change in
        // both.
        fs::remove(stateFile);
        Start();
        windows->tableWindow.show();
        Stat().show();  // reads the state file: none yet
        Edit(Stat(), 9)->setText("18.5");
        // Another dravix saves its thresholds meanwhile.
        ASSERT_TRUE(common::SaveFileAtomically(stateFile, StateFileText(theirs)));
        int announced = 0;
        // The change has to be announced exactly once, whichever answer is given.
        QObject::connect(&windows->notifier, &HistoryNotifier::thresholdsChanged,
                         [&] { ++announced; });
        {
            ModalBoxes boxes;
            // Set before hide(), since the question is asked and answered inside that call.
            boxes.answer = c.answer;
            Stat().hide();  // the save
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts[0].toStdString(), StateFileChangedQuestion(stateFile.string()));
        }
        const std::vector<std::string>& kept = c.oursSaved ? ours : theirs;
        EXPECT_EQ(StateFileLines(), kept);
        EXPECT_EQ(windows->notifier.RememberedThresholds(), kept);
        EXPECT_EQ(windows->notifier.StateThresholds(), kept);  // the run board's and the charts'
        EXPECT_EQ(announced, 1);
        // Shown again, State shows the file as it now is; closed with no
        // change made elsewhere, it asks nothing.
        Stat().show();
        // After "Yes" columns 9 and 15 show 18.5 and 1, after "No" 1 and 150, so the two outcomes
        // cannot be mixed up.
        EXPECT_EQ(Edit(Stat(), 9)->text().toStdString(), kept[7]);
        EXPECT_EQ(Edit(Stat(), 15)->text().toStdString(), kept[13]);
        {
            // Catches a question that should not come, so it fails the check instead of waiting
            // for an answer.
            ModalBoxes boxes;
            Stat().hide();
            EXPECT_TRUE(boxes.texts.isEmpty());
        }
        EXPECT_EQ(StateFileLines(), kept);
    }
}

// Reads files of the wrong length and with other line ends. A save always writes the full number
// of lines for the game, each closed by CR LF.
TEST_F(StatisticsTest, ShortLongAndCrOnlyStateFiles) {
    Write("6x52.txt", kFourDraws);
    Write("state_dravix.txt", "7\r8");  // two lines, CR only
    Start();
    windows->tableWindow.show();
    Stat().show();
    EXPECT_EQ(Edit(Stat(), 2)->text(), "7");
    EXPECT_EQ(Edit(Stat(), 3)->text(), "8");
    EXPECT_EQ(Edit(Stat(), 4)->text(), "1");  // no line: keeps its text
    Stat().hide();
    const auto fileLines = static_cast<size_t>(analyzer::StateFileLines(common::DravixGame()));
    EXPECT_EQ(StateFileLines().size(), fileLines);

    std::string twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += std::to_string(i) + "\n";
    // Replaced while State is closed, so the next show reads it afresh and the save at hide has
    // nothing to ask about.
    Write("state_dravix.txt", twenty);
    Stat().show();
    EXPECT_EQ(Edit(Stat(), 15)->text(), "14");
    Stat().hide();
    const auto lines = StateFileLines();
    ASSERT_EQ(lines.size(), fileLines);  // the extra lines are dropped
    std::string kept;
    for (size_t i = 1; i <= fileLines; ++i)
        kept += std::to_string(i) + "\r\n";
    EXPECT_EQ(*common::ReadFileBytes(folder / "state_dravix.txt"), kept);
}

TEST_F(StatisticsTest, AGameWithoutEEqualsOKeepsItsLineInTheStateFile) {
    // 5 of 42 never draws as many even numbers as odd ones: State has no
    // "E = O" column, "Sum" stands in column 14, and the state file keeps
    // its fourteen lines, line 13 as it was.
    Write("5x42.txt", "2 02.01.2001 1 2 3 4 5\r\n1 01.01.2001 10 20 30 40 41\r\n");
    const Game& five = common::OperatorGames()[0];
    const MeasureTable& six = MeasureTable::Of(common::DravixGame());
    std::vector<std::string> lines(static_cast<size_t>(analyzer::StateFileLines(five)), "1");
    EXPECT_EQ(lines.size(), static_cast<size_t>(analyzer::StateFileLines(common::DravixGame())));
    // The line numbers come from the game that has both measures; they are fixed per measure and
    // do not follow the column, which is 14 for "Sum" in this game.
    const auto equalLine = static_cast<size_t>(six.Find("E = O")->stateLine);  // 12
    const auto sumLine = static_cast<size_t>(six.Find("Sum")->stateLine);      // 13
    // Differs from the default 1, so a line that was lost or reset at the save would show up.
    lines[equalLine] = "7";
    lines[sumLine] = "150";
    Write("state_dravix_5x42.txt", common::JoinLines(lines));
    MainWindowSettings settings = Settings();
    settings.game = &five;
    // Built directly, because Start() would use the default game.
    windows = std::make_unique<DravixWindows>(settings);
    windows->tableWindow.show();
    EXPECT_EQ(GridOf(&windows->tableWindow).ColCount(),
              StatisticsColumnCount(common::DravixGame(), StatisticsGrid::Table) - 1);
    Stat().show();
    ASSERT_EQ(Stat().findChildren<QLineEdit*>().size(),
              StatisticMeasures(common::DravixGame(), StatisticsGrid::Table).size() - 1);
    EXPECT_EQ(Label(Stat(), "HeadLabel", 13)->text(), "E < O");
    EXPECT_EQ(Label(Stat(), "HeadLabel", 14)->text(), "Sum");
    EXPECT_EQ(Edit(Stat(), 14)->text(), "150");
    EXPECT_FALSE(Label(Stat(), "BelowLabel", 13)->isVisible());
    // In 6 of 52 column 14 is a flag whose "below" label is hidden. Here it is "Sum" and shows it,
    // so visibility goes by the measure and not by the column number.
    EXPECT_TRUE(Label(Stat(), "BelowLabel", 14)->isVisible());
    Edit(Stat(), 14)->setText("120");
    Button(&Stat(), "Button_Calculate")->click();
    EXPECT_EQ(Above(Stat(), 14), "0");
    EXPECT_EQ(Below(Stat(), 14), "1");  // sums 15, then 141
    Stat().hide();
    lines[sumLine] = "120";
    // Only the "Sum" line has changed. ReadTextLines gives an optional, which is unequal to the
    // lines when the file cannot be read.
    EXPECT_EQ(common::ReadTextLines(folder / "state_dravix_5x42.txt"), lines);
}

TEST_F(StatisticsTest, StateFileThatCannotBeWrittenIsReportedAndTheThresholdsKept) {
    Write("6x52.txt", kFourDraws);
    fs::create_directory(folder / "state_dravix.txt");  // no file can replace a folder
    Start();
    windows->tableWindow.show();
    Stat().show();
    Edit(Stat(), 5)->setText("33");
    {
        ModalBoxes boxes;
        Stat().hide();
        EXPECT_EQ(boxes.texts, QStringList{QString::fromStdString(
                                   "Error - file " + (folder / "state_dravix.txt").string() +
                                   " cannot be written!")});
    }
    // Index 3 is column 5. The failed save must not cost the user the thresholds, so they stay in
    // memory and the next show uses them.
    EXPECT_EQ(Stat().SavedThreshold()[3], "33");
    Stat().show();
    EXPECT_EQ(Edit(Stat(), 5)->text(), "33");
    // The folder is still in the way at this second save, so its message is caught too; the text
    // is not checked again.
    ModalBoxes boxes;
    Stat().hide();
}

// State 2 works on flags of 0 and 1, so 0.5 parts them: "above" counts draws with the flag set,
// "below" those without. Its thresholds are not kept between shows and do not go to the state
// file.
TEST_F(StatisticsTest, State2StartsFromHalfAtEveryShow) {
    Write("6x52.txt", kFourDraws);
    Start();
    State2Window& stat2 = windows->state2Window;
    windows->table2Window.show();
    stat2.show();
    EXPECT_EQ(stat2.windowTitle(), "State 2");
    EXPECT_EQ(stat2.height(), 110);
    EXPECT_GE(stat2.width(), 497);
    EXPECT_EQ(Button(&stat2, "Button_Calculate")->geometry(), QRect(408, 48, 75, 25));
    ASSERT_EQ(stat2.findChildren<QLineEdit*>().size(), 5);
    for (int c = kFirstFlagColumn;
         c <= LastStatisticColumn(common::DravixGame(), StatisticsGrid::Table2); ++c) {
        EXPECT_EQ(Edit(stat2, c)->text(), "0.5");
        // Columns 1 to 5 stand 80 apart: 10, 90, 170, 250 and 330.
        EXPECT_EQ(Label(stat2, "HeadLabel", c)->pos(), QPoint(10 + 80 * (c - 1), 10));
        EXPECT_TRUE(Label(stat2, "BelowLabel", c)->isVisible());
    }
    Button(&stat2, "Button_Calculate")->click();
    EXPECT_EQ(Above(stat2, 5), "0");  // Max Even: 0 (51) 1 1 1
    EXPECT_EQ(Below(stat2, 5), "1");
    EXPECT_EQ(Below(stat2, 4), "4");  // Min Even: 3 5 47 1, all odd: every draw
    EXPECT_EQ(Above(stat2, 3), "0");  // Sum Even: 141 161 297 21
    EXPECT_EQ(Below(stat2, 3), "4");
    Edit(stat2, 1)->setText("1");
    stat2.hide();
    stat2.show();
    EXPECT_EQ(Edit(stat2, 1)->text(), "0.5");
    EXPECT_FALSE(fs::exists(folder / "state_dravix.txt"));
}

// Both button clicks return only after their whole chain is closed, as each modal window runs its
// own event loop. A timer working inside these loops therefore plays the user and notes each
// window that comes to the front.
TEST_F(StatisticsTest, ButtonsShowTheWindowsModallyInAChain) {
    Write("6x52.txt", kFourDraws);
    Start();
    windows->mainWindow.show();
    // Table -> its Stat button -> State; close State, then Table; the same
    // for Table 2 and State 2.
    QStringList opened;
    QTimer poll;
    poll.setInterval(10);
    QWidget* last = nullptr;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Acts once per window that becomes active, not at every tick while it stays in front.
        if (!modal || modal == last) return;
        last = modal;
        opened << modal->windowTitle();
        auto* table = qobject_cast<TableWindowBase*>(modal);
        // The title has just been added, so a count of 1 means the first visit. A table then opens
        // its State window; when it comes to the front again the count is 2 and it is closed.
        const bool firstTime = opened.count(modal->windowTitle()) == 1;
        if (table && firstTime) {
            // Posted rather than called here: the click does not return until the State window
            // closes, and this handler has to finish first so that the poll can go on ticking
            // meanwhile.
            QTimer::singleShot(0, [table] { Button(table, "Button_Stat")->click(); });
        } else {
            QTimer::singleShot(0, [modal] { modal->close(); });
        }
    });
    poll.start();
    // Way out if the chain gets stuck: after ten seconds all modal windows are closed, so the test
    // fails at its last check instead of hanging. It captures nothing of the test, which may be
    // over by then.
    QTimer::singleShot(10000, [] {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    Button(&windows->mainWindow, "Button_Table")->click();
    last = nullptr;
    Button(&windows->mainWindow, "Button_Table_2")->click();
    // Each table appears twice, once before and once after its State window, which shows that
    // closing State leads back to the table below it.
    EXPECT_EQ(opened, (QStringList{"Table", "State", "Table", "Table 2", "State 2", "Table 2"}));
}

// A column stands at its designed edge or at the end of the one before plus the gap, whichever is
// further right. In the second case 90 + 84 + 10 = 184 passes 170, and 184 + 84 + 10 = 278 passes
// 250.
TEST(StateLayout, ColumnsKeepTheirPlacesWhereThereIsRoom) {
    // Room everywhere: the designed edges.
    EXPECT_EQ(SpreadColumns({10, 60, 110}, {40, 40, 40}, 10), (std::vector<int>{10, 60, 110}));
    // A wide second column pushes the ones after it, no further than needed.
    EXPECT_EQ(SpreadColumns({10, 90, 170, 250}, {70, 84, 84, 40}, 10),
              (std::vector<int>{10, 90, 184, 278}));
    // A push that ends before the next designed edge leaves it in place.
    EXPECT_EQ(SpreadColumns({10, 60, 200}, {60, 40, 40}, 10), (std::vector<int>{10, 80, 200}));
    // No columns give no places.
    EXPECT_EQ(SpreadColumns({}, {}, 10), std::vector<int>{});
}

TEST(StateLayout, ColumnPlaces) {
    // Goes from header to measure to grid column to place, so the cases below name headers and
    // stay valid for games whose columns are numbered differently.
    const auto place = [](const Game& game, StatisticsGrid grid, const char* header) {
        const Measure* m = MeasureTable::Of(game).Find(header);
        EXPECT_NE(m, nullptr) << header;
        // EXPECT_NE does not stop the lambda, so an unknown header must leave before the pointer
        // is used; -1 matches no expected place.
        if (!m) return ColumnPlace{-1, -1};
        const ColumnPlace p = StateColumnPlace(game, grid, StatisticColumn(game, grid, *m));
        return p;
    };
    struct Case {
        const char* header;
        int left;
        int top;
    };
    // 6 of 52: columns 2 to 8 on the first line, 9 to 15 on the second.
    const Case six[] = {{"First", 10, 0},
                        {"Last", 60, 0},
                        {"Min", 110, 0},
                        {"Max", 160, 0},
                        {"1..18", 210, 0},
                        {"19..36", 260, 0},
                        {"37..52", 310, 0},
                        {"Sum of 1..18", 10, 120},
                        {"Sum of 19..36", 90, 120},
                        {"Sum of 37..52", 170, 120},
                        {"E > O", 250, 120},
                        {"E < O", 300, 120},
                        {"E = O", 350, 120},
                        {"Sum", 430, 120}};
    for (const Case& c : six) {
        const ColumnPlace p = place(common::DravixGame(), StatisticsGrid::Table, c.header);
        EXPECT_EQ(p.left, c.left) << c.header;
        EXPECT_EQ(p.top, c.top) << c.header;
    }
    // The five flags of the second table share one line, each 80 to the right of the last.
    int left = 10;
    for (const char* header : {"First Even", "Last Even", "Sum Even", "Min Even", "Max Even"}) {
        const ColumnPlace p = place(common::DravixGame(), StatisticsGrid::Table2, header);
        EXPECT_EQ(p.left, left) << header;
        EXPECT_EQ(p.top, 0) << header;
        left += 80;
    }
    // 5 of 42 has no "E = O": "Sum" takes its place.
    const Game& five = common::OperatorGames()[0];
    // In 6 of 52 "Sum" stands at 430 behind "E = O" at 350; without that column it moves up to 350
    // and stays on the second line.
    EXPECT_EQ(place(five, StatisticsGrid::Table, "E < O").left, 300);
    EXPECT_EQ(place(five, StatisticsGrid::Table, "Sum").left, 350);
    EXPECT_EQ(place(five, StatisticsGrid::Table, "Sum").top, 120);
}

}  // namespace
}  // namespace analyzer
