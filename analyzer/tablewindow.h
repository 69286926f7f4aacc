// What the "Table" and "Table 2" windows share: a grid built from the main
// window's draws at every show, a "Stat" button opening its State window,
// the column copy on double-click, "Copy All", Esc and the resize rule.
#pragma once

#include <QDialog>
#include <functional>

#include "stringgrid.h"

class QAction;
class QMenu;
class QPushButton;

namespace analyzer {

class TForm1;

struct TableWindowDesign {
    const char* caption;
    QSize clientSize;  // grid width x (grid top + grid height)
    QRect gridRect;    // left 0, top 38, aligned to the bottom edge
    const char* statCaption;
    int columnCount;
};

class TableWindow : public QDialog {
    Q_OBJECT
  public:
    TableWindow(TForm1& main, const TableWindowDesign& design, QWidget* parent);

    // The State window the button shows.
    void SetStatWindow(std::function<void()> showStat) { showStat_ = std::move(showStat); }
    const TextGrid& Grid() const { return StringGrid1->Grid(); }

    StringGrid* StringGrid1;
    QPushButton* Button_Stat;
    QMenu* PopupMenu1;
    QAction* CopyAll1;

  protected:
    // Builds the grid from the main window's draw table and grid.
    virtual void BuildGrid(TextGrid& grid) = 0;
    TForm1& Main() const { return main_; }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void FormShow();
    void FormResize();
    bool FormKeyDown(QKeyEvent* event);
    void StringGrid1DblClick();
    void CopyAll1Click();
    void Button_StatClick();

    TForm1& main_;
    std::function<void()> showStat_;
};

// Centres a window on the primary screen by its outer size.
void CentreOnScreen(QWidget* window);

}  // namespace analyzer
