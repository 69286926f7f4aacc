// The game selector of the main window: each game's draw file, title, grid,
// state file and window settings, the update notification of each game,
// and the State thresholds as the document's, followed by the run board
// and the charts without any window reading another.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/tables.h"
#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/stringgrid.h"
#include "common/textfile.h"
#include "game_selector_test.h"
#include "modal_boxes.h"
#include "program_folder_test.h"
#include "qt_printers.h"

namespace analyzer {
namespace {

// The newest draw comes first, each line giving draw number, date and the numbers in unsorted
// order. The sums, 40+3+22+17+8+51 = 141 and 1+2+3+4+5+6 = 21, are what the run board test counts
// on, so changing a number here changes its median and runs.
const char kSixOf52Draws[] =
    "2 02.01.2001 40 3 22 17 8 51\r\n"
    "1 01.01.2001 1 2 3 4 5 6\r\n";
// Three draws against the two of 6 of 52, so a count of draws alone tells which file is loaded.
// The newest one sums to 100, which gives the round average checked below.
const char kFiveOf42Draws[] =
    "12 12.02.2002 42 1 14 15 28\r\n"
    "11 11.02.2002 2 3 4 5 6\r\n"
    "10 10.02.2002 7 8 9 10 11\r\n";

using GameWindowTest = GameSelectorTest;

// Both files must be in the folder before the switch. Index 0 of the selector is 5x42 and index 1
// is 6x52, the game the windows start with.
TEST_F(GameWindowTest, TheSelectorSwitchesToTheGamesDrawFile) {
    Write("6x52.txt", kSixOf52Draws);
    Write("5x42.txt", kFiveOf42Draws);
    Start(Settings());
    EXPECT_EQ(windows->mainWindow.windowTitle(), "Dravix 6x52");
    EXPECT_EQ(Selector()->currentText(), "6x52");
    EXPECT_EQ(MainGrid().ColCount(), 15);

    Choose(0);
    EXPECT_EQ(windows->mainWindow.windowTitle(), "Dravix 5x42");
    // The addresses are compared, not the values: the notifier has to refer to the registry's own
    // entry.
    EXPECT_EQ(&windows->notifier.GameOf(), &common::OperatorGames()[0]);
    EXPECT_EQ(MainGrid().ColCount(), 14);  // 2 + 5 numbers + 6 measures + 1
    // One heading row and three draws. The columns count from 0: draw number, date, A1 to A5 in 2
    // to 6, then the measures from 7 on.
    EXPECT_EQ(MainGrid().RowCount(), 4);
    EXPECT_EQ(MainGrid().Cell(6, 0), "A5");
    EXPECT_EQ(MainGrid().Cell(7, 0), "Max-Min");
    EXPECT_EQ(MainGrid().Cell(8, 1), "20.00");  // (42 + 1 + 14 + 15 + 28) / 5
    EXPECT_EQ(windows->history.Grid(StatisticsGrid::Table)->Cell(6, 0), "1..14");

    // The update notification reloads the game shown only.
    Write("5x42.txt", "13 13.02.2002 1 2 3 4 5\r\n");
    // The argument is the index of the game whose file changed. With 5x42 (index 0) shown, 1 must
    // leave the old three draws in place although the file on disk already holds one; 0 then reads
    // it, leaving the heading and one draw.
    windows->mainWindow.WndProc(1);
    EXPECT_EQ(MainGrid().RowCount(), 4);
    windows->mainWindow.WndProc(0);
    EXPECT_EQ(MainGrid().RowCount(), 2);
    EXPECT_EQ(MainGrid().Cell(0, 1), "13");
}

TEST_F(GameWindowTest, AGameWithoutItsDrawFileIsEmptyAndSaysSo) {
    Write("6x52.txt", kSixOf52Draws);
    Start(Settings());
    // Has to exist before Choose, because the message box comes up during that call.
    ModalBoxes boxes;
    Choose(3);
    const std::string path = (folder / "20x80.txt").string();
    EXPECT_EQ(boxes.texts,
              QStringList{QString::fromStdString("Error - file " + path + " not found!")});
    EXPECT_EQ(windows->mainWindow.windowTitle(), "Dravix 20x80");
    EXPECT_EQ(windows->history.DrawCount(), 0);  // nothing of 6 of 52 shown as 20 of 80
    // 2 + 20 numbers + 6 measures + 1 = 29, and A20 stands at 2 + 19 = 21. The grid takes the
    // shape of the chosen game even with no draws to show.
    EXPECT_EQ(MainGrid().ColCount(), 29);
    EXPECT_EQ(MainGrid().Cell(21, 0), "A20");
}

TEST_F(GameWindowTest, ACommandLineFileIsLeftForTheChosenGamesOwn) {
    Write("mine.txt", kSixOf52Draws);
    Write("5x42.txt", kFiveOf42Draws);
    MainWindowSettings s = Settings();
    s.commandLineFile = folder / "mine.txt";
    Start(s);
    // No 6x52.txt is written here, so the two draws can only come from mine.txt.
    EXPECT_EQ(windows->history.DrawCount(), 2);
    Choose(0);
    EXPECT_EQ(windows->history.DrawCount(), 3);
    windows->mainWindow.WndProc(0);  // a reload reads the game's own file too
    EXPECT_EQ(windows->history.DrawCount(), 3);
}

TEST_F(GameWindowTest, EachGameKeepsItsOwnStateFileAndThresholds) {
    Write("6x52.txt", kSixOf52Draws);
    Write("5x42.txt", kFiveOf42Draws);
    Start(Settings());
    HistoryNotifier& notifier = windows->notifier;
    int announced = 0;
    QObject::connect(&notifier, &HistoryNotifier::thresholdsChanged, [&] { ++announced; });

    // One entry for each line of the state file, all "1" except index 13, which is the threshold
    // of "Sum".
    std::vector<std::string> six(StateFileLines(common::DravixGame()), "1");
    six[13] = "150";
    ASSERT_TRUE(notifier.SaveStateThresholds(six));
    EXPECT_EQ(announced, 1);
    // ReadTextLines gives an optional, so a missing file compares unequal and fails here instead
    // of passing as empty.
    EXPECT_EQ(common::ReadTextLines(folder / "state_dravix.txt"), six);

    Choose(0);
    EXPECT_EQ(announced, 2);  // another game's thresholds
    EXPECT_EQ(notifier.StateFilePath(), folder / "state_dravix_5x42.txt");
    // No state file of 5x42 exists yet: every threshold reads "1", and the 150 just saved for 6 of
    // 52 does not carry over.
    EXPECT_EQ(notifier.StateThresholds(),
              std::vector<std::string>(StateFileLines(common::DravixGame()), "1"));
    std::vector<std::string> five(StateFileLines(common::DravixGame()), "1");
    // Differs from the 150 of the other game, so thresholds written to or read from the wrong file
    // would show.
    five[13] = "100";
    ASSERT_TRUE(notifier.SaveStateThresholds(five));
    EXPECT_EQ(common::ReadTextLines(folder / "state_dravix_5x42.txt"), five);
    EXPECT_EQ(common::ReadTextLines(folder / "state_dravix.txt"), six);  // untouched

    Choose(1);
    EXPECT_EQ(notifier.StateThresholds(), six);
}

TEST_F(GameWindowTest, TheRunBoardFollowsAThresholdSavedInStateAtOnce) {
    Write("6x52.txt", kSixOf52Draws);
    Start(Settings());
    RunBoardWindow& board = windows->runBoardWindow;
    board.show();
    // The row is looked up by its label on each call, so the test does not depend on the order of
    // the measures. The search skips the heading row and gives -1 when there is no "Sum".
    const auto sumRow = [&] {
        const TextGrid& grid = Control<StringGrid>(&board, "StringGrid1")->Grid();
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cell(0, r) == "Sum") return r;
        return -1;
    };
    const auto cell = [&](int col) {
        return std::string(Control<StringGrid>(&board, "StringGrid1")->Grid().Cell(col, sumRow()));
    };
    // Never set: the median of the sums 141 and 21, with 141 above it.
    EXPECT_EQ(cell(1), "median 81");
    // The newest sum, 141, is above 81 and the one before it, 21, is below, so the run above is
    // one draw long.
    EXPECT_EQ(cell(2), "1");
    // "State" closes with 150 under "Sum": the board shows it with no
    // window of the board's asking.
    StateWindow& state = windows->stateWindow;
    state.show();
    // The edit numbered 15 belongs to index 13 of the state file, as the last check of this test
    // shows.
    Control<QLineEdit>(&state, "ThresholdEdit15")->setText("150");
    state.hide();
    EXPECT_EQ(cell(1), "150");
    EXPECT_EQ(cell(2), "0");  // 141 and 21 are below
    EXPECT_EQ(cell(3), "2");
    EXPECT_EQ(common::ReadTextLines(folder / "state_dravix.txt").value().at(13), "150");
}

// The settings files are written before Start, with different values, so each count names the file
// it came from. Going back to 6x52 must give 7 again: neither switch may carry the 3 over or write
// it into the other game's file.
TEST_F(GameWindowTest, EachGameKeepsItsOwnWindowSettings) {
    Write("6x52.txt", kSixOf52Draws);
    Write("5x42.txt", kFiveOf42Draws);
    Write("numbers_dravix.ini", "[Numbers]\nLastDraws=7\n");
    Write("numbers_dravix_5x42.ini", "[Numbers]\nLastDraws=3\n");
    Start(Settings());
    EXPECT_EQ(windows->numbersWindow.RecentCount(), 7);
    Choose(0);
    EXPECT_EQ(windows->numbersWindow.RecentCount(), 3);
    Choose(1);
    EXPECT_EQ(windows->numbersWindow.RecentCount(), 7);
}

}  // namespace
}  // namespace analyzer
