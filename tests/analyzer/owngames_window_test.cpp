// Games of the user's own in the windows: the selector lists the games file's
// games after the operator's and ends with "Games...", the "Games" dialog
// adds, renames and removes them (never an operator game) and keeps the
// games file, and a game with a second pool shows its bonus numbers in the
// main grid and as a block of their own in "Numbers".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>

#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/gamesdialog.h"
#include "analyzer/gui/stringgrid.h"
#include "common/gamesfile.h"
#include "common/textfile.h"
#include "game_selector_test.h"
#include "modal_boxes.h"
#include "program_folder_test.h"
#include "qt_printers.h"

namespace analyzer {
namespace {

// Checks games of the user's own, both in the windows and in the files of the program's folder.
// Some tests Start() the windows and switch with Choose(), which takes a 0-based selector row;
// others build a GamesDialog directly on the folder and call Add, Rename and Remove, which return
// an empty text when done and the error message when refused. The folder is the state they share,
// so draw files must be written before the windows start. Failures to save are brought about by a
// folder standing where the games file belongs, and afterwards both the dialog's list and the
// files must be as before.
const char kEuroDraws[] =
    "3 03.01.2026 50 1 14 15 28 + 12 3\r\n"
    "2 02.01.2026 2 3 4 5 6 + 1 2\r\n"
    "1 01.01.2026 7 8 9 10 11 + 3 4\r\n";

struct OwnGamesWindowTest : GameSelectorTest {
    // The selector's entries from top to bottom, with "Games..." among them, so the position of a
    // game here is the row Choose() takes.
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < Selector()->count(); ++i)
            items << Selector()->itemText(i);
        return items;
    }
};

TEST_F(OwnGamesWindowTest, TheSelectorListsTheUsersGamesAndAGameWithASecondPoolShowsIt) {
    Write("6x52.txt", "1 01.01.2001 1 2 3 4 5 6\r\n");
    Write("Euro.txt", kEuroDraws);
    MainWindowSettings s = Settings();
    // A shape is the count and the highest number of the main pool, then the same for the second
    // pool: {5, 50, 2, 12} is written "5x50+2x12", and 0, 0 means that there is no second pool.
    s.games = common::GameRegistry({{"Lotto 6aus49", {6, 49, 0, 0}}, {"Euro", {5, 50, 2, 12}}});
    Start(s);
    EXPECT_EQ(Items(),
              (QStringList{"5x42", "6x52", "3x10", "20x80", "Lotto 6aus49", "Euro", "Games..."}));
    EXPECT_EQ(Selector()->currentText(), "6x52");

    // Row 5 is "Euro": four operator games at 0 to 3, then "Lotto 6aus49" at 4.
    Choose(5);
    EXPECT_EQ(windows->mainWindow.windowTitle(), "Dravix Euro");
    EXPECT_EQ(windows->history.DrawCount(), 3);
    // "№", date, A1..A5, B1 B2, six measures and the empty column.
    EXPECT_EQ(MainGrid().ColCount(), 2 + 5 + 2 + 6 + 1);
    // Columns 0 and 1 are the draw's number and date, so A1 is column 2, A5 column 6, and the
    // bonus numbers push the measures on to column 9.
    EXPECT_EQ(MainGrid().Cell(6, 0), "A5");
    EXPECT_EQ(MainGrid().Cell(7, 0), "B1");
    EXPECT_EQ(MainGrid().Cell(8, 0), "B2");
    EXPECT_EQ(MainGrid().Cell(9, 0), "Max-Min");
    // The draw file has "12 3" after the plus sign, and the main numbers are out of order too.
    EXPECT_EQ(MainGrid().Cell(7, 1), "3");  // sorted
    EXPECT_EQ(MainGrid().Cell(8, 1), "12");
    EXPECT_EQ(MainGrid().Cell(9, 1), "    49");  // 50 - 1: the main numbers only
    // 1 + 14 + 15 + 28 + 50 = 108; with the bonus numbers 3 and 12 it would be 123.
    EXPECT_EQ(MainGrid().Cell(13, 1), "108");    // the sum of the main numbers

    NumbersWindow& numbers = windows->numbersWindow;
    numbers.show();
    const TextGrid& bonus = Control<StringGrid>(&numbers, "StringGrid_bonus")->Grid();
    EXPECT_TRUE(Control<StringGrid>(&numbers, "StringGrid_bonus")->isVisible());
    EXPECT_EQ(Control<QLabel>(&numbers, "Label_bonus")->text(),
              "Bonus numbers: 2 of 1..12 each draw");
    // A header row and one row for each number 1..12, so the row index is the bonus number itself.
    ASSERT_EQ(bonus.RowCount(), 13);
    EXPECT_EQ(bonus.Cell(0, 0), "Bonus");
    EXPECT_EQ(bonus.Cell(1, 3), "2");     // 3 came twice
    EXPECT_EQ(bonus.Cell(2, 3), "0.50");  // 3 draws x 2/12
    // The header and the 50 main numbers: the bonus numbers are not mixed in.
    EXPECT_EQ(Control<StringGrid>(&numbers, "StringGrid_numbers")->Grid().RowCount(), 51);
    numbers.hide();

    // Back to a game without a second pool: no bonus block.
    Choose(1);
    // A child of a hidden window is never visible, so the window must be shown before the two
    // checks below, or they would pass whatever the game.
    numbers.show();
    EXPECT_FALSE(Control<StringGrid>(&numbers, "StringGrid_bonus")->isVisible());
    EXPECT_FALSE(Control<QLabel>(&numbers, "Label_bonus")->isVisible());
    numbers.hide();
}

TEST_F(OwnGamesWindowTest, AShapeNameOfTheCommandLineIsInTheSelectorToo) {
    Write("6x49.txt", "1 01.01.2001 1 2 3 4 5 49\r\n");
    MainWindowSettings s = Settings();
    // The game comes from its shape alone and is in no games list, yet it gets an entry after the
    // operator's games.
    s.game = common::GameOfShapeName("6x49");
    Start(s);
    EXPECT_EQ(Items(), (QStringList{"5x42", "6x52", "3x10", "20x80", "6x49", "Games..."}));
    EXPECT_EQ(Selector()->currentText(), "6x49");
    EXPECT_EQ(windows->history.DrawCount(), 1);
    EXPECT_EQ(windows->history.Grid(StatisticsGrid::Table)->Cell(6, 0), "1..17");
}

// "Open" of a file named as a game out of bounds says why and keeps the
// window as it was.
TEST_F(OwnGamesWindowTest, OpeningADrawFileNamedOutOfBoundsSaysWhy) {
    Write("6x52.txt", "1 01.01.2001 1 2 3 4 5 6\r\n");
    Write("6x5.txt", "1 01.01.2001 1 2 3 4 5 6\r\n");
    Start(Settings());
    // Must exist before the file is opened, as it collects the texts of the message boxes that
    // come up.
    ModalBoxes boxes;
    windows->mainWindow.OpenDrawFile(folder / "6x5.txt");
    // The box may come up only after OpenDrawFile() has returned, so the event loop is run until a
    // text arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }));
    // 6 numbers out of 1..5 break K < N, whatever the draws in the file say.
    EXPECT_EQ(boxes.texts, QStringList{QString::fromStdString(
                               "Error - file " + (folder / "6x5.txt").string() +
                               ": game \"6x5\": the numbers of a game run from 1 to N, with K < N "
                               "<= 99!")});
    EXPECT_EQ(windows->mainWindow.windowTitle(), "Dravix 6x52");
    EXPECT_EQ(windows->history.DrawCount(), 1);
    // Column 7 is A6, the last number of the draw that was loaded before.
    EXPECT_EQ(MainGrid().Cell(7, 1), "6");
}

TEST_F(OwnGamesWindowTest, TheGamesDialogKeepsTheGamesFile) {
    Write("Lotto.txt", "1 01.01.2001 1 2 3 4 5 49\r\n");
    GamesDialog dialog(folder, {{"Lotto", {6, 49, 0, 0}}}, nullptr);
    QListWidget* list = Control<QListWidget>(&dialog, "ListBox_games");
    // The four operator games and "Lotto", which was handed in and is in no games file yet.
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(1)->text(), "6x52  - Dravix 6x52");
    EXPECT_EQ(list->item(4)->text(), "Lotto  (6x49)");
    // An operator game can be neither renamed nor removed.
    list->setCurrentRow(1);
    EXPECT_FALSE(Control<QPushButton>(&dialog, "Button_rename")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&dialog, "Button_remove")->isEnabled());
    // Called past the disabled button: Remove() itself must refuse an operator game.
    EXPECT_EQ(dialog.Remove("6x52"), "Error - the game 6x52 cannot be removed!");
    list->setCurrentRow(4);
    EXPECT_TRUE(Control<QPushButton>(&dialog, "Button_remove")->isEnabled());

    EXPECT_EQ(dialog.Add("Euro", "5x50+2x12"), "");
    // The whole list is written, so "Lotto" gets its line with the first change. The shape stands
    // before the name, which leaves room for spaces in the name, as in "6x49 Lotto 6aus49".
    EXPECT_EQ(common::ReadTextLines(folder / common::kGamesFileName),
              (std::vector<std::string>{"6x49 Lotto", "5x50+2x12 Euro"}));
    EXPECT_EQ(dialog.Add("Big", "6x100"),
              "Error - game \"6x100\": the numbers of a game run from 1 to N, with K < N <= 99!");
    // Four operator games, "Lotto" and "Euro"; the refused "Big" left no entry behind.
    EXPECT_EQ(list->count(), 6);

    // A rename takes the game's files along: draws, state, settings.
    Write("state_dravix_Lotto.txt", "state");
    Write("numbers_dravix_Lotto.ini", "numbers");
    Write("charts_dravix_Lotto.ini", "charts");
    EXPECT_EQ(dialog.Rename("Lotto", "Lotto 6aus49"), "");
    // Each row is the old file name, the new one and the content: the old file must be gone and
    // its bytes must be found unchanged under the new name.
    for (const auto& [gone, there, text] : std::vector<std::array<std::string, 3>>{
             {"Lotto.txt", "Lotto 6aus49.txt", "1 01.01.2001 1 2 3 4 5 49\r\n"},
             {"state_dravix_Lotto.txt", "state_dravix_Lotto 6aus49.txt", "state"},
             {"numbers_dravix_Lotto.ini", "numbers_dravix_Lotto 6aus49.ini", "numbers"},
             {"charts_dravix_Lotto.ini", "charts_dravix_Lotto 6aus49.ini", "charts"}}) {
        EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
        EXPECT_EQ(common::ReadFileBytes(folder / there), text) << there;
    }
    // A named registry, because the pointers compared below point into it. RenamedGame() takes a
    // game from before the dialog and finds the one it has become in the new registry, here by the
    // rename from "Lotto".
    const GameRegistry after(dialog.UserGames());
    EXPECT_EQ(dialog.RenamedGame(*GameRegistry({{"Lotto", {6, 49, 0, 0}}}).Find("Lotto"), after),
              after.Find("Lotto 6aus49"));

    EXPECT_EQ(dialog.Remove("Euro"), "");
    EXPECT_EQ(common::ReadTextLines(folder / common::kGamesFileName),
              (std::vector<std::string>{"6x49 Lotto 6aus49"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "Lotto 6aus49.txt")) << "the draws stay";
    EXPECT_TRUE(std::filesystem::exists(folder / "state_dravix_Lotto 6aus49.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "charts_dravix_Lotto 6aus49.ini"));
}

// A rename never writes over a file: when the new name has a file of its
// own where the game has one, nothing changes.
TEST_F(OwnGamesWindowTest, ARenameOntoAFileThatIsThereIsRefused) {
    Write("Lotto.txt", "1 01.01.2001 1 2 3 4 5 49\r\n");
    Write("numbers_dravix_Lotto.ini", "mine");
    // The clash: both names have this file. One such file is enough to refuse the whole rename.
    Write("numbers_dravix_Euro.ini", "other");
    Write("state_dravix_Euro.txt", "other state");  // the game has none: not in the way
    GamesDialog dialog(folder, {{"Lotto", {6, 49, 0, 0}}}, nullptr);
    EXPECT_EQ(dialog.Rename("Lotto", "Euro"),
              "Error - file " + (folder / "numbers_dravix_Euro.ini").string() +
                  " exists already: the game \"Lotto\" is not renamed!");
    EXPECT_EQ(dialog.UserGames(), (std::vector<common::UserGame>{{"Lotto", {6, 49, 0, 0}}}));
    // The refusal comes before the games file is written, so it does not even exist.
    EXPECT_FALSE(std::filesystem::exists(folder / common::kGamesFileName));
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"Lotto.txt", "1 01.01.2001 1 2 3 4 5 49\r\n"},
             {"numbers_dravix_Lotto.ini", "mine"},
             {"numbers_dravix_Euro.ini", "other"},
             {"state_dravix_Euro.txt", "other state"}})
        EXPECT_EQ(common::ReadFileBytes(folder / name), text) << name;
    // Nothing stood in the way of the draws, yet they were not moved either: a rename takes all
    // the files or none.
    EXPECT_FALSE(std::filesystem::exists(folder / "Euro.txt"));
    // No rename was done, so there is no new game to follow and the result is null, even though
    // "Lotto" is still in the registry.
    EXPECT_EQ(dialog.RenamedGame(*GameRegistry(dialog.UserGames()).Find("Lotto"),
                                 GameRegistry(dialog.UserGames())),
              nullptr);
}

// When the games file cannot be written, the files renamed go back.
TEST_F(OwnGamesWindowTest, ARenameThatCannotBeWrittenPutsTheFilesBack) {
    Write("Lotto.txt", "draws");
    Write("state_dravix_Lotto.txt", "state");
    // With a folder at this path the games file cannot be written, while the game's own files can
    // still be renamed.
    std::filesystem::create_directories(folder / common::kGamesFileName);
    GamesDialog dialog(folder, {{"Lotto", {6, 49, 0, 0}}}, nullptr);
    EXPECT_TRUE(dialog.Rename("Lotto", "Lotto 6aus49").starts_with("Error - file "));
    // The list must go back together with the files; otherwise the dialog would show a name that
    // has no draws.
    EXPECT_EQ(dialog.UserGames(), (std::vector<common::UserGame>{{"Lotto", {6, 49, 0, 0}}}));
    EXPECT_EQ(common::ReadFileBytes(folder / "Lotto.txt"), "draws");
    EXPECT_EQ(common::ReadFileBytes(folder / "state_dravix_Lotto.txt"), "state");
    EXPECT_FALSE(std::filesystem::exists(folder / "Lotto 6aus49.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "state_dravix_Lotto 6aus49.txt"));
}

TEST_F(OwnGamesWindowTest, AGamesFileThatCannotBeWrittenChangesNothing) {
    // A folder where the games file would be: no file can replace it.
    std::filesystem::create_directories(folder / common::kGamesFileName);
    GamesDialog dialog(folder, {}, nullptr);
    const std::string error = dialog.Add("Euro", "5x50+2x12");
    EXPECT_TRUE(error.starts_with("Error - file " + (folder / common::kGamesFileName).string() +
                                  " cannot be written"))
        << error;
    EXPECT_TRUE(dialog.UserGames().empty());
    // Only the operator's games: the entry for "Euro" must not stay when the save fails.
    EXPECT_EQ(Control<QListWidget>(&dialog, "ListBox_games")->count(), 4);
}

TEST_F(OwnGamesWindowTest, AKenoStyleGameIsMarkedInTheDialogAndTheGamesFile) {
    AddGameDialog ask(nullptr);
    auto* keno = Control<QCheckBox>(&ask, "CheckBox_keno");
    EXPECT_FALSE(ask.KenoStyle());
    keno->setChecked(true);
    EXPECT_TRUE(ask.KenoStyle());
    GamesDialog dialog(folder, {}, nullptr);
    EXPECT_EQ(dialog.Add("Keno 70", "10x70", true), "");
    // The mark is part of the shape, "/keno" right after "10x70", so it is kept when the file is
    // read again.
    EXPECT_EQ(common::ReadTextLines(folder / common::kGamesFileName),
              (std::vector<std::string>{"10x70/keno Keno 70"}));
    ASSERT_EQ(dialog.UserGames().size(), 1u);
    EXPECT_TRUE(dialog.UserGames()[0].kenoStyle);
    const auto* list = Control<QListWidget>(&dialog, "ListBox_games");
    EXPECT_EQ(list->item(list->count() - 1)->text(), "Keno 70  (10x70, keno-style)");
}

TEST_F(OwnGamesWindowTest, GamesInTheSelectorOpensTheDialogAndTheSelectorFollowsIt) {
    Write("6x52.txt", "1 01.01.2001 1 2 3 4 5 6\r\n");
    Start(Settings());
    ASSERT_EQ(Items().back(), "Games...");
    bool shown = false;
    // Queued before Choose(), which does not return while the dialog is open. An ASSERT that fails
    // in here leaves only the lambda, so the flag shown tells the test whether the dialog was
    // really reached.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        auto* dialog = qobject_cast<GamesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), "Games");
        EXPECT_EQ(dialog->Add("Keno 10", "10x70"), "");
        // Accepting is put off until this callback has returned. With the dialog as context, the
        // call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    });
    // "Games..." is the last row, an entry that opens the dialog and is no game.
    Choose(Selector()->count() - 1);
    EXPECT_TRUE(shown);
    // The new game goes in before "Games...", which stays last.
    EXPECT_EQ(Items(), (QStringList{"5x42", "6x52", "3x10", "20x80", "Keno 10", "Games..."}));
    EXPECT_EQ(Selector()->currentText(), "6x52") << "the window stays on its game";
    EXPECT_EQ(windows->mainWindow.windowTitle(), "Dravix 6x52");
}

}  // namespace
}  // namespace analyzer
