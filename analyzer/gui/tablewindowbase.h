// What the "Table" and "Table 2" windows share: at every show the window
// takes its statistics grid from the document analysed (the full one, or the
// one as of the back-test's draw) and keeps it until the next show, whatever
// reloads happen meanwhile; a "Stat" button opening its State
// window, the column copy on double-click, "Copy All", Esc and the resize
// rule.
#pragma once

#include <QDialog>
#include <functional>

#include "analyzer/core/history.h"

class QAction;
class QMenu;
class QPushButton;

namespace analyzer {

class HistoryNotifier;
class StringGrid;

// One table window's form design, in pixels.
struct TableWindowDesign {
    const char* objectName;
    const char* caption;
    QSize clientSize;  // grid width x (grid top + grid height)
    QRect gridRect;    // left 0, top 38, aligned to the bottom edge
    const char* statCaption;
    StatisticsGrid grid;
};

class TableWindowBase : public QDialog {
    Q_OBJECT
  public:
    TableWindowBase(const HistoryNotifier& history, const TableWindowDesign& design,
                    QWidget* parent);

    // The State window the button shows.
    void SetStatWindow(std::function<void()> showStat) { showStat_ = std::move(showStat); }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The window widened to show every column, where the screen has room.
    void FitToGrid();
    void FormShow();
    void FormResize();
    bool FormKeyDown(QKeyEvent* event);
    void StringGrid1DblClick();
    void CopyAll1Click();

    const HistoryNotifier& history_;
    const StatisticsGrid which_;
    StringGrid* grid_;
    QPushButton* statButton_;
    QMenu* popupMenu_;
    QAction* copyAllAction_;
    std::function<void()> showStat_;
};

}  // namespace analyzer
