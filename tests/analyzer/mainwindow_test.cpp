// The main window on the offscreen platform: start-up messages, the grid,
// Sorted, the copies, the reload on the update notification, Esc and the
// resize layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "analyzer/core/history.h"
#include "analyzer/core/maingrid.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/mainwindow.h"
#include "analyzer/gui/stringgrid.h"
#include "common/notify/notification.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/qt_printers.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

// Drives a real main window through its widgets and checks the grid, the clipboard, the title and
// the shared history. A test first puts a draw file in the program folder, then calls Open, which
// loads it; a later Write shows only after a reload through WndProc or a notification. The draws
// stand newest first and give grid rows 1 to 3. The newest is out of order on purpose: 40 3 22 17
// 8 51 shows as 3 8 17 22 40 51 while Sorted is checked, with sum 141 and Max-Min 51 - 3 = 48.
const char kThreeDraws[] =
    "3 03.01.2001 40 3 22 17 8 51\r\n"
    "2 02.01.2001 5 12 19 36 37 52\r\n"
    "1 01.01.2001 5 6 7 8 9 10\r\n";

struct MainWindowTest : ProgramFolderTest {
    // The order of these three members matters: the notifier is built on the history and the
    // window on the notifier, so they are made in this order and destroyed in reverse.
    History history{".", common::DravixGame()};
    HistoryNotifier notifier{history};
    std::unique_ptr<MainWindow> form;

    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The clipboard outlives a test, so text copied by an earlier one could otherwise satisfy
        // a check here.
        QApplication::clipboard()->clear();
    }
    // A test may already have dropped its window to check what follows; resetting an empty pointer
    // does nothing.
    void TearDown() override { form.reset(); }
    // The constructor loads the draws and shows any error box, so the draw file, the settings and
    // a ModalBoxes must be in place before this call.
    void Open(MainWindowSettings s) { form = std::make_unique<MainWindow>(std::move(s), notifier); }
    StringGrid* Grid() const { return Control<StringGrid>(form.get(), "StringGrid1"); }
    QCheckBox* Sorted() const { return Control<QCheckBox>(form.get(), "CheckBox_sort"); }
    QPushButton* Button(const char* name) const { return Control<QPushButton>(form.get(), name); }
    std::string Cell(int col, int row) const { return std::string(Grid()->Grid().Cell(col, row)); }
    int RowCount() const { return Grid()->Grid().RowCount(); }
    QString Clipboard() const { return QApplication::clipboard()->text(); }
    // Grid rows count the header as row 0 while the model counts data rows only, hence the minus
    // one: grid row 2 is model row 1. The rectangle is in viewport coordinates, so mouse events
    // must go to the viewport, not to the grid.
    QRect CellRect(int col, int gridRow) const {
        return Grid()->visualRect(Grid()->model()->index(gridRow - 1, col));
    }
};

TEST_F(MainWindowTest, MissingDrawFileIsReportedAndTheGridStaysEmpty) {
    // Must stand before Open, since the box comes up while the window is being constructed.
    ModalBoxes boxes;
    Open(Settings());
    const std::string path = (folder / "6x52.txt").string();
    EXPECT_EQ(boxes.texts,
              QStringList{QString::fromStdString("Error - file " + path + " not found!")});
    EXPECT_EQ(form->windowTitle(), "Dravix 6x52");
    // With no draws the grid keeps its header and four blank rows, so an empty history gives 5
    // here and not 1.
    EXPECT_EQ(RowCount(), 5);
    EXPECT_EQ(Cell(0, 0), kNumeroSign);
    EXPECT_EQ(Cell(13, 0), "Prev");
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(Cell(0, r), "") << r;
    EXPECT_EQ(history.DrawCount(), 0);
}

TEST_F(MainWindowTest, MissingCommandLineFileIsReportedAndNothingIsLoaded) {
    ModalBoxes boxes;
    Write("6x52.txt", kThreeDraws);  // not read: a file was named
    MainWindowSettings s = Settings();
    // The named file takes the place of the game's own file; there is no falling back to 6x52.txt,
    // though it exists and holds three valid draws.
    s.commandLineFile = folder / "missing.txt";
    Open(s);
    EXPECT_EQ(boxes.texts,
              QStringList{QString::fromStdString(
                  "Error - file " + (folder / "missing.txt").string() + " not found!")});
    EXPECT_EQ(RowCount(), 5);
    EXPECT_EQ(history.DrawCount(), 0);
}

TEST_F(MainWindowTest, AFolderForADrawFileIsToldAsSuch) {
    ModalBoxes boxes;
    // The path exists, so "not found" would be misleading; a folder gets a message of its own.
    std::filesystem::create_directories(folder / "6x52.txt");
    Open(Settings());
    EXPECT_EQ(boxes.texts,
              QStringList{QString::fromStdString("Error - file " + (folder / "6x52.txt").string() +
                                                 " is not a regular file!")});
    EXPECT_EQ(RowCount(), 5);
}

TEST_F(MainWindowTest, CommandLineFileAndItsBadLines) {
    ModalBoxes boxes;
    Write("mine.txt", std::string("bad\n") + kThreeDraws + "1 1.1 1 2 3 4 5 300\n");
    MainWindowSettings s = Settings();
    s.commandLineFile = folder / "mine.txt";
    Open(s);
    // Bad lines are told from the bottom of the file up, 5 before 1, in a single box, and they
    // don't stop the good lines from loading.
    EXPECT_EQ(boxes.texts, QStringList{"Error - incorrect lines: 5 1 "});
    EXPECT_EQ(history.DrawCount(), 3);
    // The header and three draws: the blank rows of an empty grid are gone.
    EXPECT_EQ(RowCount(), 4);
    EXPECT_EQ(Cell(0, 1), "3");
}

TEST_F(MainWindowTest, PlacedAtTheTopCentredAtFullHeightLessTwenty) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = form->frameGeometry();
    EXPECT_EQ(frame.top(), 0);
    // Frame geometry, not the client's, is measured here, so the title bar and borders count
    // towards the height and the centring.
    EXPECT_EQ(frame.height(), screen.height() - 20);
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    form->move(50, 60);
    // 1 is the update code of 6x52, the game this window shows, so the call reloads the file and
    // places the window again.
    form->WndProc(1);  // a reload jumps back
    EXPECT_EQ(form->frameGeometry().top(), 0);
}

TEST_F(MainWindowTest, UncheckingSortedReloadsInFileOrder) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    // Column 2 is A1, the first of the six numbers; sorted, the newest draw begins with 3.
    EXPECT_EQ(Cell(2, 1), "3");
    form->show();
    // The click alone must reload: the numbers change to the order 40 3 22 17 8 51 without any
    // notification.
    QTest::mouseClick(Sorted(), Qt::LeftButton);
    EXPECT_FALSE(Sorted()->isChecked());
    EXPECT_TRUE(Sorted()->isEnabled());
    EXPECT_EQ(Cell(2, 1), "40");
    EXPECT_EQ(Cell(7, 1), "51");
    EXPECT_EQ(Cell(8, 1), "    48");  // measures unchanged
    uint8_t d[6];
    // Index 0 is the newest draw, the one in grid row 1. The history itself now holds the file's
    // order, so the change is not confined to the grid's text.
    history.Draws().GetDraw(d, 0);
    EXPECT_EQ(d[0], 40);
}

TEST_F(MainWindowTest, DoubleClickCopiesTheColumnAndSetsTheCaption) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWidget* viewport = Grid()->viewport();
    // Column 12 is Sum. The click lands on row 2, yet the whole column is copied, so the row
    // clicked makes no difference.
    const QPoint sum = CellRect(12, 2).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, sum);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, sum);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, sum);  // QTest leaves the button down
    EXPECT_EQ(form->windowTitle(), "Sum");
    // The header comes first, then the draws from newest to oldest, each line ended by CR LF: 141,
    // 161, 45.
    EXPECT_EQ(Clipboard(), "Sum\r\n141\r\n161\r\n45\r\n");

    const QPoint maxMin = CellRect(8, 1).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, maxMin);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, maxMin);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, maxMin);  // QTest leaves the button down
    // The cells are padded with blanks, "    48" in the grid, but the copy carries the bare
    // values, ready to paste as numbers.
    EXPECT_EQ(Clipboard(), "Max-Min\r\n48\r\n47\r\n5\r\n");
    // A reload also takes the copied column's name off the title bar.
    form->WndProc(1);
    EXPECT_EQ(form->windowTitle(), "Dravix 6x52");
}

TEST_F(MainWindowTest, CopyAllFromThePopupMenu) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Queued before the menu is asked for, because the menu's own event loop runs inside sendEvent
    // below. The clipboard is read right after that call with no wait, so the choice must have
    // been made by the time it returns. An ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // Return triggers whichever entry is active, so the wanted action is made active first and
        // its place in the menu doesn't matter.
        menu->setActiveAction(Control<QAction>(form.get(), "CopyAll1"));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QWidget* viewport = Grid()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    const QStringList lines = Clipboard().split("\r\n");
    ASSERT_EQ(lines.size(), 5);  // four lines, each ended by CR LF
    EXPECT_EQ(lines[0],
              QString::fromUtf8("\u2116 \tDate of draw \tA1 \tA2 \tA3 \tA4 \tA5 \tA6 \tMax-Min "
                                "\tAverage \tOdd \tEven \tSum \tPrev \t"));
    // Every column, the last included, is followed by a blank and a tab, so 14 columns give 14
    // separators and not 13.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].count(" \t"), 14) << i;
    EXPECT_TRUE(lines[1].startsWith("3 \t03.01.2001 \t3 \t8 \t17 \t22 \t40 \t51 \t48 \t"));
    EXPECT_EQ(lines[4], "");
}

TEST_F(MainWindowTest, ReloadsForItsOwnGameOnly) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    // The file changes from three draws to one behind the window's back, so the draw count tells a
    // reload (1) from none (3).
    Write("6x52.txt", "9 09.09.2009 1 2 3 4 5 6\r\n");
    for (const char* other : {"5x42", "3x10", "20x80", "6x49", "Euro 5+2"}) {
        form->WndProc(other);
        EXPECT_EQ(history.DrawCount(), 3) << other;
    }
    form->WndProc("6x52");
    EXPECT_EQ(history.DrawCount(), 1);
    EXPECT_EQ(Cell(0, 1), "9");
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(MainWindowTest, ReloadsWhenTheNotificationArrives) {
    QTemporaryDir runtime;
    // Redirected before the window starts to listen, so that the listening window and the sends
    // below work under the same temporary directory.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    Write("6x52.txt", kThreeDraws);
    MainWindowSettings s = Settings();
    s.listenForUpdates = true;
    Open(s);
    Write("6x52.txt", "9 09.09.2009 1 2 3 4 5 6\r\n");
    // The window answers codes of other games too, so an answer proves only that it is listening;
    // the unchanged count shows that it didn't reload.
    for (int other : {0, 2, 3}) {
        EXPECT_EQ(common::SendUpdateNotification(other).answered, 1);
        EXPECT_EQ(history.DrawCount(), 3) << other;
    }
    EXPECT_EQ(common::SendUpdateNotification(1).answered, 1);
    EXPECT_EQ(history.DrawCount(), 1);  // reloaded before the answer
    form.reset();
    // The window's listener goes with the window: nothing is left to answer.
    EXPECT_EQ(common::SendUpdateNotification(1).answered, 0);
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(MainWindowTest, AWindowOnAGameOfTheUsersOwnReloadsForThatGameOnly) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    Write("Euro 5+2.txt",
          "2 31.01.2025 5 17 23 34 41 + 3 12\r\n1 28.01.2025 50 1 2 3 4 + 11 1\r\n");
    MainWindowSettings s = Settings();
    // Both games have the same figures and one name begins the other, so only a comparison of
    // whole names can tell them apart.
    s.games = common::GameRegistry({{"Euro 5+2", {5, 50, 2, 12}}, {"Euro", {5, 50, 2, 12}}});
    // The game is looked up in the registry held by s, and s stays in scope until after the window
    // is gone.
    s.game = s.games.Find("Euro 5+2");
    ASSERT_NE(s.game, nullptr);
    s.listenForUpdates = true;
    Open(s);
    // The fixture's history was made for 6x52; two draws here mean that it has taken on the
    // window's game, extra numbers after the "+" included.
    ASSERT_EQ(history.DrawCount(), 2);
    Write("Euro 5+2.txt", "3 03.02.2025 1 2 3 4 5 + 1 2\r\n");
    // Other games, the operator's and the user's own, leave it alone.
    for (const char* other : {"5x42", "6x52", "3x10", "20x80", "Euro"}) {
        EXPECT_EQ(common::SendUpdateNotificationFor(other).answered, 1) << other;
        EXPECT_EQ(history.DrawCount(), 2) << other;
    }
    EXPECT_EQ(common::SendUpdateNotificationFor("Euro 5+2").answered, 1);
    EXPECT_EQ(history.DrawCount(), 1);  // reloaded before the answer
    EXPECT_EQ(Cell(0, 1), "3");
    form.reset();
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(MainWindowTest, EscTogglesMaximisedButNotWithShift) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Esc is tried from the grid first and from the check box at the end: it has to work wherever
    // the focus is.
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_Escape);
    EXPECT_TRUE(form->isMaximized());
    QTest::keyClick(Grid(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(form->isMaximized());
    // Ctrl, like Shift, makes it a different key press, so the window stays as the plain Esc left
    // it.
    QTest::keyClick(Grid(), Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_TRUE(form->isMaximized());
    QTest::keyClick(Sorted(), Qt::Key_Escape);
    EXPECT_FALSE(form->isMaximized());
}

TEST_F(MainWindowTest, EscWithThePopupMenuOpenClosesTheMenuOnly) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    ExpectEscClosesThePopupMenuOnly(form.get(), Grid()->viewport());

    // The game selector's list too.
    auto* games = Control<QComboBox>(form.get(), "ComboBox_game");
    games->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_FALSE(form->isMaximized());
    // Closing the list by Esc must not choose another game: 6x52 is still the entry at index 1.
    EXPECT_EQ(games->currentIndex(), 1);
}

TEST_F(MainWindowTest, EnterPressesTheFocusedButton) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    int shown = 0;
    // All five callbacks raise one counter, so the check further down sees the total and not which
    // button opened what.
    form->SetTableWindows([&] { ++shown; }, [&] { ++shown; });
    form->SetNumbersWindow([&] { ++shown; });
    form->SetChartsWindow([&] { ++shown; });
    form->SetRunsWindow([&] { ++shown; });
    ExpectEnterPressesTheFocusedButton(form.get());
    // Ten calls in all, two for each of the five callbacks; the tickets button has none set here
    // and adds nothing.
    EXPECT_EQ(shown, 5 * 2);
    // Enter on "Sorted" changes nothing; only Space and a click switch it.
    Sorted()->setFocus();
    QTest::keyClick(Sorted(), Qt::Key_Return);
    EXPECT_TRUE(Sorted()->isChecked());
}

TEST_F(MainWindowTest, DrawNumbersOfFiveDigitsAndMoreAreNotCut) {
    Write("6x52.txt",
          "1234567 03.01.2001 40 3 22 17 8 51\r\n"
          "123456 02.01.2001 5 12 19 36 37 52\r\n"
          "12345 01.01.2001 5 6 7 8 9 10\r\n");
    Open(Settings());
    form->show();
    // The draw numbers have seven, six and five digits, so column 0 has to grow beyond its
    // designed width of 40.
    ExpectCellsFit(Grid());
    ExpectHeadersFit(Grid());
    // Columns with room keep their designed widths.
    for (int c = 2; c <= 7; ++c)
        EXPECT_EQ(Grid()->horizontalHeader()->sectionSize(c), 25) << c;
    // A history of short numbers gives the designed width back.
    Write("6x52.txt", kThreeDraws);
    // The width must follow the loaded history both ways; a column that only ever grew would fail
    // here.
    form->WndProc(1);
    EXPECT_EQ(Grid()->horizontalHeader()->sectionSize(0), 40);
}

TEST_F(MainWindowTest, MinimumSizeKeepsEveryControlInReach) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The plain window is tried before the one with a notice, because the as-of setting is not
    // taken back once it is made.
    for (const auto& [asOf, size] :
         {std::pair{false, QSize(300, 250)}, std::pair{false, QSize(100, 60)},
          std::pair{true, QSize(300, 250)}, std::pair{true, QSize(100, 60)}}) {
        SCOPED_TRACE(asOf);
        if (asOf) notifier.SetAsOf(1);
        // Both sizes lie below the minimum, so Qt holds the window at its minimum size; the two
        // checks below see that it didn't follow the request.
        form->resize(size);
        EXPECT_GT(form->width(), 300);
        EXPECT_GT(form->height(), 60);
        const QRect client = form->rect();
        int gridBottom = Grid()->geometry().bottom();
        // Every control stands whole inside the window and below the grid,
        // and the grid shows its header and rows.
        for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Left out are separate windows, hidden controls and the grid itself, which is what
            // the others are measured against.
            if (child->isWindow() || !child->isVisible() || child == Grid()) continue;
            SCOPED_TRACE(child->objectName().toStdString());
            EXPECT_TRUE(client.contains(child->geometry())) << child->x() << "," << child->y();
            EXPECT_GT(child->y(), gridBottom);
        }
        // The header lies outside the viewport, so these 60 pixels are room for three rows of 20
        // on top of it.
        EXPECT_GE(Grid()->viewport()->height(), 3 * 20);
        // Every control still works at that size.
        QTest::mouseClick(Sorted(), Qt::LeftButton);
        // Two clicks, so that each round ends with Sorted checked as it began.
        EXPECT_FALSE(Sorted()->isChecked());
        QTest::mouseClick(Sorted(), Qt::LeftButton);
        EXPECT_TRUE(Sorted()->isChecked());
    }
    // The minimum fits a screen of 1024 x 768 with room to spare.
    EXPECT_LE(form->minimumWidth(), 1024 - 16);
    EXPECT_LE(form->minimumHeight(), 768 / 2);
}

TEST_F(MainWindowTest, ResizeKeepsTheControlsAtTheBottom) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    for (int height : {543, 700}) {
        form->resize(form->width(), height);
        // The offsets below count up from the bottom of the outer height, so the controls keep
        // their distance from the window's lower edge at both heights.
        const int h = OuterHeight(form.get());
        SCOPED_TRACE(h);
        EXPECT_EQ(Sorted()->geometry(), QRect(8, h - 51, 57, 17));
        EXPECT_EQ(Grid()->geometry(), QRect(0, 0, form->width(), h - 78));
        // The buttons are 75 wide and start 96 apart, from 128 to 608, which leaves gaps of 21;
        // the selector follows at 704.
        EXPECT_EQ(Button("Button_Table")->geometry(), QRect(128, h - 62, 75, 25));
        EXPECT_EQ(Button("Button_Table_2")->geometry(), QRect(224, h - 62, 75, 25));
        EXPECT_EQ(Button("Button_numbers")->geometry(), QRect(320, h - 62, 75, 25));
        EXPECT_EQ(Button("Button_charts")->geometry(), QRect(416, h - 62, 75, 25));
        EXPECT_EQ(Button("Button_runs")->geometry(), QRect(512, h - 62, 75, 25));
        EXPECT_EQ(Button("Button_tickets")->geometry(), QRect(608, h - 62, 75, 25));
        const QRect game = form->findChild<QComboBox*>("ComboBox_game")->geometry();
        EXPECT_EQ(game, QRect(704, h - 61, 75, 23));
        // QRect::right() is the last pixel inside, 704 + 75 - 1 = 778, so a margin of 8 needs a
        // window at least 787 wide.
        EXPECT_LE(game.right() + 8, form->width() - 1);  // every control in the window
    }
}

TEST_F(MainWindowTest, TabMovesTheFocusBetweenTheControls) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    ExpectTabOrder(form.get(),
                   {Grid(), Sorted(), Button("Button_Table"), Button("Button_Table_2"),
                    Button("Button_numbers"), Button("Button_charts"), Button("Button_runs"),
                    Button("Button_tickets"), form->findChild<QComboBox*>("ComboBox_game")});
}

TEST_F(MainWindowTest, HeadersFitTheirColumns) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ExpectHeadersFit(Grid());
    EXPECT_EQ(Grid()->horizontalHeader()->sectionSize(2), 25);  // "A1" fits as designed
}

TEST_F(MainWindowTest, MessageBoxesAreCentredOnTheWindow) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Removed only after Open, so the start-up load shows no box and the one measured comes from
    // the reload.
    std::filesystem::remove(folder / "6x52.txt");
    QRect box;
    QRect window;
    QTimer poll;
    // The reload below doesn't return while its box is open, so the box has to be measured and
    // closed from a timer that runs in the box's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Only the first box is measured; later ticks find the rectangle filled and leave.
        if (!modal || !box.isNull()) return;
        box = modal->frameGeometry();
        window = form->frameGeometry();
        // Closing is put off until this handler has returned. The box is the context object, so
        // the call is dropped should the box be gone by then.
        QTimer::singleShot(0, modal, &QMessageBox::accept);
    });
    poll.start(10);
    form->WndProc(1);  // the file is gone: "not found"
    ASSERT_FALSE(box.isNull());
    // The distance is the sum of both axes, so halving an odd width and an odd height may each
    // cost a pixel.
    EXPECT_LE((box.center() - window.center()).manhattanLength(), 2)
        << box.center().x() << "," << box.center().y() << " on " << window.center().x() << ","
        << window.center().y();
}

}  // namespace
}  // namespace analyzer
