// The analyzer's main window ("TForm1" in the form design): every draw of
// the document in a grid with its measures (15 columns for 6 of 52), the
// "Sorted" switch, the copies to the clipboard, the buttons of the
// statistics windows and of "Tickets", the game selector, and the reload on the update
// notification. Its popup menu sets the "as of"
// draw of the back-test ("Analyse as of this draw"): the grid still shows
// every draw, the newer ones greyed, and a status line above the buttons
// says "As of draw N (date)" beside "Latest", which resets it. The same
// menu opens another draw file ("Open...", Ctrl+O: the game from its name),
// reloads ("Reload", F5) and prints the grid ("Print...", Ctrl+P); a change
// of the open file on disk (an edit, a copy or a rename over it) reloads it
// as the update notification does.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/core/game.h"

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QPrinter;

namespace common {
class UpdateListener;
}

namespace analyzer {

class DrawFileWatcher;
class HistoryNotifier;
class StringGrid;

struct MainWindowSettings {
    // The folder of the program file (or the data folder); the game's draw
    // file ("6x52.txt") is read from it when no file is named.
    std::filesystem::path programFolder;
    // The game the window starts with (never null: main chooses it).
    const Game* game = nullptr;
    // The games the selector lists: the operator's and the user's own (the
    // games file in programFolder, which the "Games" dialog edits).
    GameRegistry games;
    // The first command-line argument, if any: the draw file to read instead
    // (until another game is chosen).
    std::optional<std::filesystem::path> commandLineFile;
    // Listen for the update notification (off in tests that run several
    // windows in one process).
    bool listenForUpdates = true;
};

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    // Runs the start-up step at once: its messages come before the window
    // is shown.
    MainWindow(MainWindowSettings settings, HistoryNotifier& history, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up step: place the window, set the caption, load the draw
    // file, listen for updates. Also the reload of "Sorted" and of the
    // update notification.
    void FormCreate();
    // Answers the update notification: reloads when the notified game is the
    // window's game (an operator game or one of the user's own).
    void WndProc(const std::string& gameName);
    // The same for an operator game by its index ("1\n" on the wire).
    void WndProc(int gameIndex);
    // Switches the window to the game's draw file in the data folder (the
    // game selector's choice).
    void ComboBox_gameChange(const Game& game);
    // Shows the "Games" dialog (the selector's last item, "Games..."):
    // the user's games are added, renamed and removed there and kept in the
    // games file; the selector lists them afterwards.
    void EditGames();
    // The popup menu's "Import...": a file dialog, then the "Import" dialog
    // (importdialog.h); the draw file it writes is opened.
    void ImportClick();
    // The "Import" dialog over a file chosen already.
    void ImportFile(const std::filesystem::path& file);
    // Reads the draw file at path from now on (the game its name tells,
    // else the window's game): what "Open..." does with the file chosen.
    void OpenDrawFile(const std::filesystem::path& path);
    // The draw file the window reads.
    std::filesystem::path DrawFilePath() const;

    // What the statistics buttons show (set once those windows exist).
    void SetTableWindows(std::function<void()> showTable, std::function<void()> showTable2);
    // What the "Numbers" button shows.
    void SetNumbersWindow(std::function<void()> showNumbers) {
        showNumbers_ = std::move(showNumbers);
    }
    // What the "Charts" button shows.
    void SetChartsWindow(std::function<void()> showCharts) { showCharts_ = std::move(showCharts); }
    void SetRunsWindow(std::function<void()> showRuns);
    // What the "Tickets" button shows.
    void SetTicketsWindow(std::function<void()> showTickets) {
        showTickets_ = std::move(showTickets);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void ShowGrid();
    void ShowAsOf();
    // The draw of the grid row under the popup menu's point (or the current
    // row, for the keyboard's menu key); nothing on the header or past the
    // last draw.
    std::optional<int> DrawSlotAt(const QContextMenuEvent& event) const;
    void CheckBox_sortClick();
    void StringGrid1DblClick();
    void CopyAll1Click();
    void Open1Click();
    void Print1Click();
    bool FormKeyDown(QKeyEvent* event);
    void FormResize();
    void UpdateMinimumSize();
    void PlaceWindow();
    void PlaceAgainIfFrameChanged();
    // The window made wide enough for every column of the grid, as far as
    // the screen's available area allows, when the columns change.
    void FitToGrid();
    void BuildControlRow();
    // The selector's items: the registry's games (and the window's game when
    // it is none of them: a shape name of the command line), then "Games...".
    void FillGameCombo();

    MainWindowSettings settings_;
    HistoryNotifier& history_;
    StringGrid* grid_;
    QCheckBox* sortedCheck_;
    QPushButton* tableButton_;
    QPushButton* table2Button_;
    QPushButton* numbersButton_;
    QPushButton* chartsButton_;
    QPushButton* runsButton_;
    QPushButton* ticketsButton_;
    QComboBox* gameCombo_;
    // The games the selector's items stand for, in order.
    std::vector<const Game*> comboGames_;
    QMenu* popupMenu_;
    QAction* copyAllAction_;
    QAction* asOfAction_;
    QAction* importAction_;
    QAction* openAction_;
    QAction* reloadAction_;
    QAction* printAction_;
    DrawFileWatcher* watcher_;
    // The status line of the as-of draw, hidden while the latest counts.
    QLabel* asOfLabel_;
    QPushButton* latestButton_;
    // The draw the popup menu was opened on.
    std::optional<int> menuSlot_;
    common::UpdateListener* listener_ = nullptr;
    // The frame's size when the window was last placed: a window manager
    // tells it only after the window is first shown.
    QSize placedFrame_;
    // The row of "Sorted", the buttons and the game selector: where each
    // stands across the window and how wide (the designed places while the
    // window is as wide as designed, closer and narrower in a narrower one).
    // Their heights and tops are the window's resize rules'.
    std::unique_ptr<QHBoxLayout> controlRow_;
    // The grid width the window was last fitted to.
    int fittedGridWidth_ = 0;
    std::function<void()> showTable_;
    std::function<void()> showTable2_;
    std::function<void()> showNumbers_;
    std::function<void()> showCharts_;
    std::function<void()> showRuns_;
    std::function<void()> showTickets_;
};

}  // namespace analyzer
