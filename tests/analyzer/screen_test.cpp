// Every window of the analyzer on a screen of 1024 x 768 (the offscreen
// platform configured so by data/screen_1024x768.json, with window frames):
// each opens inside the screen's available area, a window larger than it
// made smaller and scrolling inside, with a history whose draw numbers
// make the grids as wide as they get.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/stringgrid.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/qt_printers.h"

namespace analyzer {
namespace {

// n draws with draw numbers of seven digits, newest first.
std::string LongNumberedHistory(int n) {
    std::string text;
    for (int i = n; i >= 1; --i) {
        text += std::to_string(1000000 + i) + " 01.01.2001";
        for (int k = 0; k < 6; ++k)
            text.append(" ").append(std::to_string((i * 7 + k * 9) % 52 + 1));
        text += "\r\n";
    }
    return text;
}

struct SmallScreenTest : ProgramFolderTest {
    std::unique_ptr<DravixWindows> windows;

    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768))
            << "run with QT_QPA_PLATFORM=offscreen:configfile=" DRAVIX_SOURCE_DIR
               "/tests/analyzer/data/screen_1024x768.json";
        Write("6x52.txt", LongNumberedHistory(300));
        windows = std::make_unique<DravixWindows>(Settings());
    }
    void TearDown() override { windows.reset(); }

    // The window, shown, stands whole inside the available area.
    static void ExpectInside(QWidget* window) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
};

TEST_F(SmallScreenTest, EveryWindowOpensInsideTheAvailableArea) {
    windows->mainWindow.show();
    ExpectInside(&windows->mainWindow);
    // At the top, full height less 20 as designed: the area has the room.
    EXPECT_EQ(windows->mainWindow.frameGeometry().top(), 0);
    EXPECT_EQ(windows->mainWindow.frameGeometry().height(), 768 - 20);

    QWidget* const shown[] = {&windows->tableWindow,    &windows->stateWindow,
                              &windows->table2Window,   &windows->state2Window,
                              &windows->numbersWindow,  &windows->chartsWindow,
                              &windows->runBoardWindow, &windows->ticketsWindow};
    for (QWidget* window : shown) {
        window->show();
        ExpectInside(window);
    }
}

TEST_F(SmallScreenTest, TheRunBoardScrollsInsideWhenWiderThanTheScreen) {
    windows->mainWindow.show();
    Control<QPushButton>(&windows->mainWindow, "Button_runs")->click();
    RunBoardWindow& board = windows->runBoardWindow;
    ExpectInside(&board);
    // As of a draw the board gains its "Next draw" column: still inside.
    windows->notifier.SetAsOf(5);
    ExpectInside(&board);
    const StringGrid* grid = Control<StringGrid>(&board, "StringGrid1");
    const int needed = grid->horizontalHeader()->length();
    const int room =
        QGuiApplication::primaryScreen()->availableGeometry().width() - FrameSize(&board).width();
    // The whole board where the screen has the room, else the screen's width
    // with the rest of the board a scroll away.
    if (needed + 2 * grid->frameWidth() + 2 <= room) {
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    } else {
        EXPECT_EQ(board.frameGeometry().width(), room + FrameSize(&board).width());
        EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(SmallScreenTest, AWindowMovedOutOfTheScreenComesBackAtItsNextShow) {
    TableWindow& table = windows->tableWindow;
    table.show();
    table.hide();
    table.move(-300, 600);
    table.resize(1400, 900);
    table.show();
    ExpectInside(&table);
}

TEST(PlaceInside, MovesAndShrinksIntoTheArea) {
    const QRect area(0, 30, 1024, 738);  // a panel of 30 pixels at the top
    struct Case {
        const char* name;
        QRect frame;
        QRect placed;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"left of it", {-42, 100, 500, 400}, {0, 100, 500, 400}},
        {"right of it", {800, 100, 500, 400}, {524, 100, 500, 400}},
        {"under the panel", {100, 0, 500, 400}, {100, 30, 500, 400}},
        {"below it", {100, 600, 500, 400}, {100, 368, 500, 400}},
        {"wider than it", {-42, 100, 1111, 400}, {0, 100, 1024, 400}},
        {"larger than it", {-42, -10, 1111, 900}, {0, 30, 1024, 738}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceInside(c.frame, area), c.placed);
    }
}

TEST(PlaceBeside, RightOrLeftOfTheMainWindowThenCascaded) {
    const QRect area(0, 0, 1280, 1024);
    const QRect centred(242, 0, 795, 1004);
    struct Case {
        const char* name;
        QSize outer;
        QRect main;
        std::vector<QRect> others;
        QRect placed;
    };
    const Case cases[] = {
        {"room on the right", {200, 300}, centred, {}, {1037, 0, 200, 300}},
        {"main at the left", {400, 300}, {0, 0, 795, 1004}, {}, {795, 0, 400, 300}},
        {"main at the right", {400, 300}, {485, 0, 795, 1004}, {}, {85, 0, 400, 300}},
        // Too wide for either side: over the main window as little as may be.
        {"no room beside", {900, 600}, centred, {}, {380, 0, 900, 600}},
        {"the place taken", {200, 300}, centred, {{1037, 0, 200, 300}}, {1067, 30, 200, 300}},
        {"two places taken",
         {200, 300},
         centred,
         {{1037, 0, 200, 300}, {1067, 30, 200, 300}},
         {1080, 60, 200, 300}},
        // As large as the area, on the main window's place: cascaded, and
        // made smaller to stay inside.
        {"the whole area", {1280, 1024}, area, {area}, {30, 30, 1250, 994}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceBeside(c.outer, c.main, area, c.others, {400, 300}), c.placed);
    }
}

TEST(ErrorColour, ReadsOnLightAndDarkBackgrounds) {
    const QPalette dark = DarkPalette();
    EXPECT_TRUE(IsDark(dark));
    EXPECT_FALSE(IsDark(QPalette(Qt::white)));
    for (const QColor& background :
         {QColor(Qt::white), QColor(0xF0, 0xF0, 0xF0), QColor(0xEF, 0xEB, 0xE7),
          dark.color(QPalette::Window), dark.color(QPalette::Base), QColor(Qt::black)}) {
        SCOPED_TRACE(background.name().toStdString());
        EXPECT_GE(ContrastRatio(ErrorColour(background), background), 4.5);
    }
    EXPECT_EQ(ErrorColour(Qt::white), QColor(0xB0, 0, 0));  // the red of a light window
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
}

TEST(ErrorColour, ALabelFollowsThePaletteItIsShownIn) {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("1 row is no ticket"), &window);
    ShowAsError(label);
    const auto contrast = [&] {
        return ContrastRatio(label->palette().color(QPalette::WindowText),
                             window.palette().color(QPalette::Window));
    };
    EXPECT_GE(contrast(), 4.5);
    window.setPalette(DarkPalette());  // a dark theme chosen while it is open
    EXPECT_GE(contrast(), 4.5);
    EXPECT_TRUE(IsDark(window.palette()));
}

}  // namespace
}  // namespace analyzer
