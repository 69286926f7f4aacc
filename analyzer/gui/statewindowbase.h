// What the "State" and "State 2" windows share: under each statistic column
// of their statistics grid a head label, the run above the threshold, the
// threshold and the run below it; the controls exist only while the window
// is shown, and "Calculate" fills in the runs, counted on the document
// analysed (the full one, or the one as of the back-test's draw).
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "analyzer/core/history.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace analyzer {

class HistoryNotifier;

// Where one statistic column's controls stand: the head label at top + 10,
// the run above at top + 30, the threshold at top + 50, the run below at
// top + 80.
struct ColumnPlace {
    int left;
    int top;
};

// The left edges of one row of columns: each where it was designed, or
// further right where the column before it needs the room, so that gap
// pixels stay between the widest control of a column (its head label in a
// font wider than the design's) and the next column.
std::vector<int> SpreadColumns(const std::vector<int>& designedLefts,
                               const std::vector<int>& widths, int gap);

// One state window's form design, in pixels.
struct StateWindowDesign {
    const char* objectName;
    const char* caption;
    QSize clientSize;
    QRect calculateRect;
    StatisticsGrid grid;
    int firstColumn;  // statistic columns of the grid, inclusive
    int lastColumn;
    ColumnPlace (*place)(int col);
};

class StateWindowBase : public QDialog {
    Q_OBJECT
  public:
    StateWindowBase(const HistoryNotifier& history, const StateWindowDesign& design,
                    QWidget* parent);

    void Button_CalculateClick();

  protected:
    // The four controls of one statistic column, while the window is shown.
    struct ColumnControls {
        QLabel* HeadLabel;
        QLabel* AboveLabel;
        QLineEdit* ThresholdEdit;
        QLabel* BelowLabel;
    };
    // By column number of the grid; empty while the window is hidden.
    const std::map<int, ColumnControls>& Columns() const { return columns_; }

    // The threshold a column's edit box starts with at each show.
    virtual std::string StartThreshold(int col) const = 0;
    // Runs after the controls were created (State: loads the state file).
    virtual void AfterShow() {}
    // Runs before the controls are destroyed (State: saves the thresholds).
    virtual void BeforeHide() {}
    // Whether a column's below label is shown.
    virtual bool ShowsBelow(int /*col*/) const { return true; }

    void ResetResults();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void FormShow();
    void FormHide();
    // Gives the head labels the room they need in the font shown, and the
    // window the width it then needs; the designed layout where it has room.
    void MakeRoom();

    const HistoryNotifier& history_;
    const StateWindowDesign design_;
    QPushButton* calculateButton_;
    std::map<int, ColumnControls> columns_;
};

}  // namespace analyzer
