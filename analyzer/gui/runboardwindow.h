// The "Run board" window: the run board of the document (one row per
// measure of "State" and "State 2") in a grid that sorts by any column, with
// the column copy on double-click, "Copy All" and Esc as in the table
// windows. It follows every reload of the document while it is shown, and
// every threshold saved in "State" (the document's thresholds). As of a draw (the
// back-test), it is the board of the document as of that draw, with the
// "Next draw" column and the summary line above the grid.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "analyzer/core/runboard.h"

class QAction;
class QLabel;
class QMenu;

namespace analyzer {

class HistoryNotifier;
class StringGrid;

class RunBoardWindow : public QDialog {
    Q_OBJECT
  public:
    explicit RunBoardWindow(const HistoryNotifier& history, QWidget* parent = nullptr);

    // Builds the board again when the window is shown.
    void Refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void Build();
    void FitToBoard();
    // The grid's top: below the line of messages or the summary while one
    // is shown, else at the window's top.
    int GridTop() const;
    void LayOut();
    // The board's measure rows for the document's game.
    int Rows() const;
    void StringGrid1DblClick();
    void CopyAll1Click();

    const HistoryNotifier& history_;
    StringGrid* grid_;
    QLabel* messageLabel_;
    QLabel* summaryLabel_;
    QMenu* popupMenu_;
    QAction* copyAllAction_;
    bool fitted_ = false;
};

}  // namespace analyzer
