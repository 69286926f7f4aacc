// What the "State" and "State 2" windows share: under each statistic column
// of their table window's grid a head label, the run above the threshold,
// the threshold and the run below it; the controls exist only while the
// window is shown, and "Calculate" fills in the runs.
#pragma once

#include <QDialog>
#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace analyzer {

class TableWindow;
struct ColumnPlace;

struct StateWindowDesign {
    const char* caption;
    QSize clientSize;
    QRect calculateRect;
    int firstColumn;  // statistic columns of the table grid, inclusive
    int lastColumn;
    ColumnPlace (*place)(int col);
};

class StateWindow : public QDialog {
    Q_OBJECT
  public:
    StateWindow(const TableWindow& table, const StateWindowDesign& design, QWidget* parent);

    QPushButton* Button_Calculate;

    // The four controls of one statistic column, while the window is shown.
    struct ColumnControls {
        QLabel* HeadLabel;
        QLabel* AboveLabel;
        QLineEdit* ThresholdEdit;
        QLabel* BelowLabel;
    };
    // By column number of the table grid; empty while the window is hidden.
    const std::map<int, ColumnControls>& Columns() const { return columns_; }

    void Button_CalculateClick();

  protected:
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

    const TableWindow& table_;
    const StateWindowDesign design_;
    std::map<int, ColumnControls> columns_;
};

}  // namespace analyzer
