// The main window on the offscreen platform: start-up messages, the grid,
// Sorted, the copies, the reload on the update notification, Esc and the
// resize layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "formutil.h"
#include "main.h"
#include "maingrid.h"
#include "modal_boxes.h"
#include "program_folder_test.h"
#include "notification.h"
#include "qt_printers.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

const char kThreeDraws[] =
    "3 03.01.2001 40 3 22 17 8 51\r\n"
    "2 02.01.2001 5 12 19 36 37 52\r\n"
    "1 01.01.2001 5 6 7 8 9 10\r\n";

struct MainWindowTest : ProgramFolderTest {
    std::unique_ptr<TForm1> form;

    void SetUp() override {
        ProgramFolderTest::SetUp();
        QApplication::clipboard()->clear();
    }
    void Open(MainWindowSettings s) { form = std::make_unique<TForm1>(std::move(s)); }
    std::string Cell(int col, int row) const { return std::string(form->Grid().Cell(col, row)); }
    QString Clipboard() const { return QApplication::clipboard()->text(); }
    QRect CellRect(int col, int gridRow) const {
        return form->StringGrid1->visualRect(form->StringGrid1->model()->index(gridRow - 1, col));
    }
};

TEST_F(MainWindowTest, MissingDrawFileIsReportedAndTheGridStaysEmpty) {
    ModalBoxes boxes;
    Open(Settings());
    const std::string path = (folder / "6x52.txt").string();
    EXPECT_EQ(boxes.texts,
              QStringList{QString::fromStdString("Error - file " + path + " not found!")});
    EXPECT_EQ(form->windowTitle(), "Dravix 6x52");
    EXPECT_EQ(form->Grid().RowCount(), 5);
    EXPECT_EQ(Cell(0, 0), kNumeroSign);
    EXPECT_EQ(Cell(13, 0), "Prev");
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(Cell(0, r), "") << r;
    EXPECT_EQ(form->DrawCount(), 0);
}

TEST_F(MainWindowTest, MissingCommandLineFileLoadsNothingSilently) {
    ModalBoxes boxes;
    Write("6x52.txt", kThreeDraws);  // not read: a file was named
    MainWindowSettings s = Settings();
    s.commandLineFile = folder / "missing.txt";
    Open(s);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(form->Grid().RowCount(), 5);
    EXPECT_EQ(form->DrawCount(), 0);
}

TEST_F(MainWindowTest, CommandLineFileAndItsBadLines) {
    ModalBoxes boxes;
    Write("mine.txt", std::string("bad\n") + kThreeDraws + "1 1.1 1 2 3 4 5 300\n");
    MainWindowSettings s = Settings();
    s.commandLineFile = folder / "mine.txt";
    Open(s);
    EXPECT_EQ(boxes.texts, QStringList{"Error - incorrect lines: 5 1 "});
    EXPECT_EQ(form->DrawCount(), 3);
    EXPECT_EQ(form->Grid().RowCount(), 4);
    EXPECT_EQ(Cell(0, 1), "3");
}

TEST_F(MainWindowTest, PlacedAtTheTopCentredAtFullHeightLessTwenty) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = form->frameGeometry();
    EXPECT_EQ(frame.top(), 0);
    EXPECT_EQ(frame.height(), screen.height() - 20);
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    form->move(50, 60);
    form->WndProc(1);  // a reload jumps back
    EXPECT_EQ(form->frameGeometry().top(), 0);
}

TEST_F(MainWindowTest, UncheckingSortedReloadsInFileOrder) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    EXPECT_EQ(Cell(2, 1), "3");
    form->show();
    QTest::mouseClick(form->CheckBox_sort, Qt::LeftButton);
    EXPECT_FALSE(form->CheckBox_sort->isChecked());
    EXPECT_TRUE(form->CheckBox_sort->isEnabled());
    EXPECT_EQ(Cell(2, 1), "40");
    EXPECT_EQ(Cell(7, 1), "51");
    EXPECT_EQ(Cell(8, 1), "    48");  // measures unchanged
    uint8_t d[6];
    form->GetDraw(d, 0);
    EXPECT_EQ(d[0], 40);
}

TEST_F(MainWindowTest, DoubleClickCopiesTheColumnAndSetsTheCaption) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWidget* viewport = form->StringGrid1->viewport();
    const QPoint sum = CellRect(12, 2).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, sum);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, sum);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, sum);  // QTest leaves the button down
    EXPECT_EQ(form->windowTitle(), "Sum");
    EXPECT_EQ(Clipboard(), "Sum\r\n141\r\n161\r\n45\r\n");

    const QPoint maxMin = CellRect(8, 1).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, maxMin);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, maxMin);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, maxMin);  // QTest leaves the button down
    EXPECT_EQ(Clipboard(), "Max-Min\r\n48\r\n47\r\n5\r\n");
    form->WndProc(1);
    EXPECT_EQ(form->windowTitle(), "Dravix 6x52");
}

TEST_F(MainWindowTest, CopyAllFromThePopupMenu) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->setActiveAction(form->CopyAll1);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QWidget* viewport = form->StringGrid1->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    const QStringList lines = Clipboard().split("\r\n");
    ASSERT_EQ(lines.size(), 5);  // four lines, each ended by CR LF
    EXPECT_EQ(lines[0],
              QString::fromUtf8("\u2116 \tDate of draw \tA1 \tA2 \tA3 \tA4 \tA5 \tA6 \tMax-Min "
                                "\tAverage \tOdd \tEven \tSum \tPrev \t"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].count(" \t"), 14) << i;
    EXPECT_TRUE(lines[1].startsWith("3 \t03.01.2001 \t3 \t8 \t17 \t22 \t40 \t51 \t48 \t"));
    EXPECT_EQ(lines[4], "");
}

TEST_F(MainWindowTest, ReloadsForItsOwnGameOnly) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    Write("6x52.txt", "9 09.09.2009 1 2 3 4 5 6\r\n");
    for (int other : {0, 2, 3}) {
        form->WndProc(other);
        EXPECT_EQ(form->DrawCount(), 3) << other;
    }
    form->WndProc(1);
    EXPECT_EQ(form->DrawCount(), 1);
    EXPECT_EQ(Cell(0, 1), "9");
    EXPECT_EQ(form->Grid().RowCount(), 2);
}

TEST_F(MainWindowTest, ReloadsWhenTheNotificationArrives) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    Write("6x52.txt", kThreeDraws);
    MainWindowSettings s = Settings();
    s.listenForUpdates = true;
    Open(s);
    Write("6x52.txt", "9 09.09.2009 1 2 3 4 5 6\r\n");
    for (int other : {0, 2, 3}) {
        EXPECT_EQ(common::SendUpdateNotification(other).answered, 1);
        EXPECT_EQ(form->DrawCount(), 3) << other;
    }
    EXPECT_EQ(common::SendUpdateNotification(1).answered, 1);
    EXPECT_EQ(form->DrawCount(), 1);  // reloaded before the answer
    form.reset();
    EXPECT_EQ(common::SendUpdateNotification(1).answered, 0);
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(MainWindowTest, EscTogglesMaximisedButNotWithShift) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->StringGrid1->setFocus();
    QTest::keyClick(form->StringGrid1, Qt::Key_Escape);
    EXPECT_TRUE(form->isMaximized());
    QTest::keyClick(form->StringGrid1, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(form->isMaximized());
    QTest::keyClick(form->StringGrid1, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_TRUE(form->isMaximized());
    QTest::keyClick(form->CheckBox_sort, Qt::Key_Escape);
    EXPECT_FALSE(form->isMaximized());
}

TEST_F(MainWindowTest, ResizeKeepsTheControlsAtTheBottom) {
    Write("6x52.txt", kThreeDraws);
    Open(Settings());
    form->show();
    for (int height : {543, 700}) {
        form->resize(form->width(), height);
        const int h = OuterHeight(form.get());
        SCOPED_TRACE(h);
        EXPECT_EQ(form->CheckBox_sort->geometry(), QRect(8, h - 51, 57, 17));
        EXPECT_EQ(form->StringGrid1->geometry(), QRect(0, 0, form->width(), h - 78));
        EXPECT_EQ(form->Button_Table->geometry(), QRect(128, h - 62, 75, 25));
        EXPECT_EQ(form->Button_Table_2->geometry(), QRect(224, h - 62, 75, 25));
    }
}

}  // namespace
}  // namespace analyzer
