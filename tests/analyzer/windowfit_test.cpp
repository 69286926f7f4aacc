// Every window of the analyzer fits its screen: built once per screen
// (1280 x 1024 and 1024 x 768, the offscreen platform configured by a file
// of tests/analyzer/data) and scale factor (1 and 2, DRAVIX_TEST_SCALE, set
// before the application starts), for the 6-of-52 game with long draw
// numbers and for the keno game. Each window opens inside the available
// area with every control in it, a grid scrolls only where the window has
// no more room to give it, and Charts, Runs and Tickets open beside the main
// window, never at another window's place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <string>

#include "analyzer/core/random.h"
#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/gamesdialog.h"
#include "analyzer/gui/importdialog.h"
#include "analyzer/gui/stringgrid.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"

namespace analyzer {
namespace {

// The scale factor, in place before the test program's main creates the
// application.
const bool kScaled = [] {
    qputenv("QT_SCALE_FACTOR", DRAVIX_TEST_SCALE);
    return true;
}();

// n random draws of the game with seven-digit draw numbers, newest first.
std::string RandomHistory(const Game& game, int n, uint64_t seed) {
    Random random(seed);
    std::string text;
    for (int i = n; i >= 1; --i) {
        std::vector<int> pool(static_cast<size_t>(game.highest));
        for (int x = 0; x < game.highest; ++x)
            pool[static_cast<size_t>(x)] = x + 1;
        // Appended piece by piece: GCC 12 at -O3 warns of " " + to_string.
        text.append(std::to_string(1000000 + i)).append(" 01.01.2001");
        for (int j = 0; j < game.drawn; ++j) {
            std::swap(pool[static_cast<size_t>(j)],
                      pool[static_cast<size_t>(j) +
                           random.Below(static_cast<uint64_t>(game.highest - j))]);
            text.append(" ").append(std::to_string(pool[static_cast<size_t>(j)]));
        }
        text += "\r\n";
    }
    return text;
}

struct WindowFitTest : ProgramFolderTest, ::testing::WithParamInterface<const char*> {
    std::unique_ptr<DravixWindows> windows;

    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(kScaled);
        const Game& game = *common::GameOfShapeName(GetParam());
        Write(DrawFileName(game), RandomHistory(game, 300, 7));
        MainWindowSettings settings = Settings();
        settings.game = &game;
        windows = std::make_unique<DravixWindows>(settings);
    }
    void TearDown() override { windows.reset(); }

    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The window, shown, stands whole inside the available area, and so do
    // its visible controls inside it.
    static void ExpectFits(QWidget* window) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(Area().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !child->isVisible()) continue;
            EXPECT_TRUE(window->rect().contains(child->geometry()))
                << child->objectName().toStdString() << " at " << child->x() << "," << child->y()
                << " " << child->width() << "x" << child->height();
        }
    }

    // A grid scrolls across only in a window that reaches the area's right
    // edge (as wide as the area, or cascaded beside another window), and
    // down (for a grid that is not a long list of draws) only in one that
    // reaches its bottom.
    static void ExpectNoColumnCutWhileRoomIsFree(const QWidget* window, const StringGrid* grid,
                                                 bool rowsFit) {
        SCOPED_TRACE(window->objectName().toStdString());
        const QRect frame = window->frameGeometry();
        if (grid->horizontalScrollBar()->maximum() > 0) {
            EXPECT_EQ(frame.right(), Area().right()) << "columns cut with room to the side";
        }
        if (rowsFit && grid->verticalScrollBar()->maximum() > 0) {
            EXPECT_EQ(frame.bottom(), Area().bottom()) << "rows cut with room below";
        }
    }
};

TEST_P(WindowFitTest, EveryWindowFitsTheScreenWithEveryControlInIt) {
    MainWindow& main = windows->mainWindow;
    main.show();
    ExpectFits(&main);
    // Every button of the main window and the game selector in reach.
    for (const QPushButton* button : main.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
    }
    ExpectNoColumnCutWhileRoomIsFree(&main, Control<StringGrid>(&main, "StringGrid1"), false);

    QWidget* const shown[] = {&windows->tableWindow,    &windows->stateWindow,
                              &windows->table2Window,   &windows->state2Window,
                              &windows->numbersWindow,  &windows->chartsWindow,
                              &windows->runBoardWindow, &windows->ticketsWindow};
    for (QWidget* window : shown) {
        window->show();
        ExpectFits(window);
        window->hide();
    }
}

TEST_P(WindowFitTest, TheTablesAndTheRunBoardShowEveryColumnWhereThereIsRoom) {
    windows->mainWindow.show();
    for (QWidget* window : {static_cast<QWidget*>(&windows->tableWindow),
                            static_cast<QWidget*>(&windows->table2Window)}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ExpectNoColumnCutWhileRoomIsFree(window, Control<StringGrid>(window, "StringGrid1"), false);
        window->hide();
    }
    RunBoardWindow& board = windows->runBoardWindow;
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    const StringGrid* grid = Control<StringGrid>(&board, "StringGrid1");
    ExpectNoColumnCutWhileRoomIsFree(&board, grid, true);
    // No empty band above the board while there is nothing to say there.
    EXPECT_EQ(Control<QLabel>(&board, "Label_message")->text(), "");
    EXPECT_LE(grid->y(), 8);
    // As of a draw: the summary above the board, the grid below it.
    windows->notifier.SetAsOf(5);
    const QLabel* summary = Control<QLabel>(&board, "Label_summary");
    EXPECT_FALSE(summary->text().isEmpty());
    EXPECT_GT(grid->y(), summary->geometry().bottom());
    ExpectNoColumnCutWhileRoomIsFree(&board, grid, true);
}

TEST_P(WindowFitTest, ChartsRunsAndTicketsOpenBesideTheMainWindowEachAtItsOwnPlace) {
    MainWindow& main = windows->mainWindow;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    std::vector<QRect> frames{main.frameGeometry()};
    for (QWidget* window : {static_cast<QWidget*>(&windows->chartsWindow),
                            static_cast<QWidget*>(&windows->runBoardWindow),
                            static_cast<QWidget*>(&windows->ticketsWindow)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(Area().contains(frame));
        for (const QRect& other : frames)
            EXPECT_NE(frame.topLeft(), other.topLeft());
        frames.push_back(frame);
    }
}

TEST_P(WindowFitTest, TheGamesAndImportDialogsFitTheScreen) {
    MainWindow& main = windows->mainWindow;
    main.show();
    GamesDialog games(folder, {}, &main);
    games.show();
    ExpectFits(&games);
    games.hide();
    ImportDialog import(folder / "history.csv", "1;01.01.2001;3;14;15;26;35;48\n", folder,
                        GameRegistry(), *common::GameOfShapeName(GetParam()), &main);
    import.show();
    ExpectFits(&import);
}

INSTANTIATE_TEST_SUITE_P(Games, WindowFitTest, ::testing::Values("6x52", "20x80"));

}  // namespace
}  // namespace analyzer
