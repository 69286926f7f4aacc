// The analyzer's main window: every draw of the draw file in a 15-column
// grid with its measures, the "Sorted" switch, the copies to the clipboard,
// the buttons of the statistics windows, and the reload on the update
// notification.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "drawfile.h"
#include "stringgrid.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;

namespace common {
class UpdateListener;
}

namespace analyzer {

struct MainWindowSettings {
    // The folder of the program file; the draw file "6x52.txt" is read from
    // it when no file is named.
    std::filesystem::path programFolder;
    // The first command-line argument, if any: the draw file to read instead.
    std::optional<std::filesystem::path> commandLineFile;
    // Listen for the update notification (off in tests that run several
    // windows in one process).
    bool listenForUpdates = true;
};

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(MainWindowSettings settings, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up step: place the window, set the caption, load the draw
    // file, lay out the grid, write the measures, listen for updates. Also
    // the reload of "Sorted" and of the update notification.
    void FormCreate();
    void LoadDrawFile(const std::filesystem::path& path);
    // Answers the update notification: reloads for the 6-of-52 game (game
    // index 1) only.
    void WndProc(int gameIndex);

    // What the statistics windows read.
    const DrawTable& Draws() const { return Draws_; }
    int DrawCount() const { return Draws_.DrawCount; }
    void GetDraw(uint8_t* bytes, int slot) const { Draws_.GetDraw(bytes, slot); }
    const TextGrid& Grid() const { return StringGrid1->Grid(); }

    // The statistics windows the buttons show (set by the program once they
    // exist).
    void SetTableWindows(std::function<void()> showTable, std::function<void()> showTable2);

    // Controls, by their names in the form design.
    StringGrid* StringGrid1;
    QCheckBox* CheckBox_sort;
    QPushButton* Button_Table;
    QMenu* PopupMenu1;
    QAction* CopyAll1;
    QPushButton* Button_Table_2;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void CheckBox_sortClick();
    void StringGrid1DblClick();
    void CopyAll1Click();
    bool FormKeyDown(QKeyEvent* event);
    void FormResize();
    void Button_TableClick();
    void Button_Table_2Click();
    void PlaceWindow();

    MainWindowSettings settings_;
    DrawTable Draws_;
    common::UpdateListener* listener_ = nullptr;
    bool placedWithFrame_ = false;
    std::function<void()> showTable_;
    std::function<void()> showTable2_;
};

}  // namespace analyzer
