// The history as of a draw in the windows, on the offscreen platform: the
// main window's popup entry sets the draw, the status line names it, the
// newer rows are greyed, "Latest" resets it, a reload keeps it on its draw
// number, and the statistics windows compute from the cut document.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "analyzer/core/chartdata.h"
#include "analyzer/core/maingrid.h"
#include "analyzer/core/runboard.h"
#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/stringgrid.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/qt_printers.h"

namespace analyzer {
namespace {

// 52 comes only in draws 5 and 4, newer than draw 3.
const char kFiveDraws[] =
    "5 05.01.2001 1 2 3 4 5 52\r\n"
    "4 04.01.2001 7 8 9 10 11 52\r\n"
    "3 03.01.2001 1 13 14 15 16 17\r\n"
    "2 02.01.2001 20 21 22 23 24 25\r\n"
    "1 01.01.2001 30 31 32 33 34 35\r\n";

struct AsOfWindowTest : ProgramFolderTest {
    std::unique_ptr<DravixWindows> windows;

    void SetUp() override {
        ProgramFolderTest::SetUp();
        Write("6x52.txt", kFiveDraws);
        windows = std::make_unique<DravixWindows>(Settings());
        windows->mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->mainWindow));
    }
    void TearDown() override { windows.reset(); }

    MainWindow& Main() { return windows->mainWindow; }
    StringGrid* Grid() { return Control<StringGrid>(&Main(), "StringGrid1"); }
    QLabel* StatusLine() { return Control<QLabel>(&Main(), "Label_asOf"); }
    QPushButton* Latest() { return Control<QPushButton>(&Main(), "Button_latest"); }
    QAction* AsOfAction() { return Control<QAction>(&Main(), "AnalyseAsOf1"); }

    // Opens the popup menu with the mouse at `at` of target and hands it to
    // act, which chooses an entry or closes it.
    void Popup(QWidget* target, QPoint at, const std::function<void(QMenu*)>& act) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            opened =
                QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
            if (!opened) return;
            act(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened);
    }
    // "Analyse as of this draw" on the grid row of slot.
    void AnalyseAsOf(int slot) {
        const QPoint at = Grid()->visualRect(Grid()->model()->index(slot, 3)).center();
        Popup(Grid()->viewport(), at, [this](QMenu* menu) {
            EXPECT_TRUE(AsOfAction()->isEnabled());
            menu->setActiveAction(AsOfAction());
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }
    // The rows drawn grey, as the view asks the model.
    std::vector<int> GreyRows() {
        std::vector<int> rows;
        const QAbstractItemModel* model = Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QVariant fore = model->index(r, 0).data(Qt::ForegroundRole);
            const QVariant last = model->index(r, kMainColumns - 1).data(Qt::ForegroundRole);
            EXPECT_EQ(fore, last) << r;  // the whole row
            if (fore.isValid()) {
                EXPECT_EQ(fore.value<QBrush>().color(), QColor(Qt::gray));
                rows.push_back(r);
            }
        }
        return rows;
    }
    // Hits of a number in the "Numbers" window.
    std::string Hits(int number) {
        const StringGrid* numbers =
            Control<StringGrid>(&windows->numbersWindow, "StringGrid_numbers");
        return std::string(numbers->Grid().Cell(1, number));
    }
};

TEST_F(AsOfWindowTest, PopupEntrySetsTheDrawAndLatestResetsIt) {
    EXPECT_FALSE(StatusLine()->isVisible());
    EXPECT_FALSE(Latest()->isVisible());
    EXPECT_EQ(GreyRows(), std::vector<int>{});
    const int gridHeight = Grid()->height();

    AnalyseAsOf(2);
    EXPECT_EQ(windows->notifier.AsOfSlot(), 2);
    EXPECT_TRUE(StatusLine()->isVisible());
    EXPECT_EQ(StatusLine()->text(), "As of draw 3 (03.01.2001)");
    EXPECT_TRUE(Latest()->isVisible());
    EXPECT_EQ(Latest()->text(), "Latest");
    // The status line stands between the grid and the buttons.
    EXPECT_LT(Grid()->height(), gridHeight);
    EXPECT_GT(Latest()->y(), Grid()->geometry().bottom());
    EXPECT_LT(Latest()->geometry().bottom(), Control<QPushButton>(&Main(), "Button_Table")->y());
    // The grid still shows every draw, the two newer ones greyed.
    EXPECT_EQ(Grid()->Grid().RowCount(), 6);
    EXPECT_EQ(GreyRows(), (std::vector<int>{0, 1}));

    Latest()->click();
    EXPECT_EQ(windows->notifier.AsOfSlot(), std::nullopt);
    EXPECT_FALSE(StatusLine()->isVisible());
    EXPECT_FALSE(Latest()->isVisible());
    EXPECT_EQ(GreyRows(), std::vector<int>{});
    EXPECT_EQ(Grid()->height(), gridHeight);
}

TEST_F(AsOfWindowTest, NoEntryOnTheHeaderOrBelowTheLastDraw) {
    QHeaderView* header = Grid()->horizontalHeader();
    for (auto [target, at] :
         {std::pair{header->viewport(), QPoint(30, header->height() / 2)},
          std::pair{Grid()->viewport(), QPoint(30, Grid()->viewport()->height() - 3)}}) {
        Popup(target, at, [this](QMenu* menu) {
            EXPECT_FALSE(AsOfAction()->isEnabled());
            menu->close();
        });
    }
    EXPECT_EQ(windows->notifier.AsOfSlot(), std::nullopt);
}

TEST_F(AsOfWindowTest, StatisticsWindowsComputeFromTheCutDocument) {
    NumbersWindow& numbers = windows->numbersWindow;
    numbers.show();
    EXPECT_EQ(Hits(52), "2");
    ChartsWindow& charts = windows->chartsWindow;
    charts.show();
    Control<QPushButton>(&Main(), "Button_runs")->click();
    auto* board = Control<QDialog>(&Main(), "TForm_Runs");
    auto* boardGrid = Control<StringGrid>(board, "StringGrid1");
    EXPECT_EQ(boardGrid->Grid().ColCount(), kRunBoardColumns);

    AnalyseAsOf(2);
    // The open windows follow at once.
    EXPECT_EQ(Hits(52), "0");
    EXPECT_EQ(Hits(1), "1");
    ASSERT_EQ(boardGrid->Grid().ColCount(), kRunBoardColumns + 1);
    const RunBoard expected = BuildRunBoard(
        windows->history.AsOf(2), BoardThresholds(common::DravixGame(), folder / kStateFileName),
        NextDrawAfter(windows->history, 2));
    EXPECT_EQ(CopyAllText(boardGrid->Grid(), RunBoardRows(common::DravixGame())),
              CopyAllText(*expected.grid, RunBoardRows(common::DravixGame())));
    EXPECT_EQ(Control<QLabel>(board, "Label_summary")->text().toStdString(), expected.summary);
    EXPECT_TRUE(Control<QLabel>(board, "Label_summary")->text().endsWith(" went on in draw 4"));
    EXPECT_EQ(charts.Model().title, BuildFrequencyChart(windows->history.AsOf(2)).title);

    // The table windows, at their next show.
    windows->tableWindow.show();
    const TextGrid& table = Control<StringGrid>(&windows->tableWindow, "StringGrid1")->Grid();
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.Cell(0, 1), "3");
    windows->tableWindow.hide();

    Latest()->click();
    EXPECT_EQ(Hits(52), "2");
    EXPECT_EQ(boardGrid->Grid().ColCount(), kRunBoardColumns);
    EXPECT_EQ(Control<QLabel>(board, "Label_summary")->text(), "");
    EXPECT_EQ(charts.Model().title, BuildFrequencyChart(windows->history).title);
    windows->table2Window.show();
    EXPECT_EQ(Control<StringGrid>(&windows->table2Window, "StringGrid1")->Grid().RowCount(), 6);
}

TEST_F(AsOfWindowTest, AReloadKeepsTheDrawNumberWhileADrawCarriesIt) {
    AnalyseAsOf(2);
    // An update adds draw 6: draw 3 is a slot further down.
    Write("6x52.txt", std::string("6 06.01.2001 40 41 42 43 44 45\r\n") + kFiveDraws);
    Main().WndProc(1);
    EXPECT_EQ(windows->notifier.AsOfSlot(), 3);
    EXPECT_EQ(StatusLine()->text(), "As of draw 3 (03.01.2001)");
    EXPECT_EQ(GreyRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(windows->notifier.Analysed().DrawCount(), 3);
    EXPECT_EQ(windows->notifier.Analysed().DrawNumber(0), "3");

    // A file without draw 3: the latest counts again.
    Write("6x52.txt", "9 09.01.2001 1 2 3 4 5 6\r\n");
    Main().WndProc(1);
    EXPECT_EQ(windows->notifier.AsOfSlot(), std::nullopt);
    EXPECT_FALSE(StatusLine()->isVisible());
    EXPECT_EQ(GreyRows(), std::vector<int>{});
    EXPECT_EQ(&windows->notifier.Analysed(), &windows->history);
}

}  // namespace
}  // namespace analyzer
