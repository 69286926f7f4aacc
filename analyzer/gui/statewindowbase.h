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

// Where the controls of a statistic column of the grid stand in its State
// window, from the measures' places (Measure::statePlace): the lines of
// columns 120 pixels apart, each starting at 10, each column its measure's
// advance right of the one before. For 6 of 52, "State" has columns 2 to 8
// on its first line, 9 to 15 on its second; "State 2" 1 to 5 on one.
ColumnPlace StateColumnPlace(const Game& game, StatisticsGrid grid, int col);

// One state window's form design, in pixels: its statistic columns are those
// of the grid, for the document's game.
struct StateWindowDesign {
    const char* objectName;
    const char* caption;
    QSize clientSize;
    QRect calculateRect;
    StatisticsGrid grid;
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

    // The threshold a column's edit box starts with at each show: its
    // measure's own ("State 2").
    virtual std::string StartThreshold(int col) const;
    // Runs after the controls were created (State: loads the state file).
    virtual void AfterShow() {}
    // Runs before the controls are destroyed (State: saves the thresholds).
    virtual void BeforeHide() {}
    // Whether a column's below label is shown.
    virtual bool ShowsBelow(int /*col*/) const { return true; }

    void ResetResults();
    // The measure of a statistic column, for the document's game.
    const Measure& MeasureOf(int col) const;
    // The column's place in the window as designed.
    ColumnPlace PlaceOf(int col) const;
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
