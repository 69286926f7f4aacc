/*
 * Builds a set of controls for each statistic column when the dialog is shown and destroys them
 * when it is hidden. showEvent leads to FormShow, which fills columns_, and hideEvent to FormHide,
 * which empties it. In between, Button_CalculateClick reads the thresholds and writes the run
 * texts it counts from the table window's grid.
 */
#include "statewindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "formutil.h"
#include "tables.h"
#include "tablewindow.h"

namespace analyzer {

namespace {
constexpr int kEditWidth = 40;
constexpr int kEditHeight = 21;

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    label->show();
    return label;
}
}  // namespace

// Keeps a reference to the table window, which must therefore outlive this one. The column
// controls wait for a show, when the derived class's StartThreshold and ShowsBelow can be called.
StateWindow::StateWindow(const TableWindow& table, const StateWindowDesign& design, QWidget* parent)
    : QDialog(parent), table_(table), design_(design) {
    setWindowTitle(QString::fromUtf8(design.caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetDesignFont(this);
    setFixedSize(design.clientSize);
    Button_Calculate = new QPushButton(QStringLiteral("Calculate"), this);
    Button_Calculate->setGeometry(design.calculateRect);
    connect(Button_Calculate, &QPushButton::clicked, this, &StateWindow::Button_CalculateClick);
}

void StateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; acting on them would create a second set of controls over the first.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormShow();
    }
}

void StateWindow::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) FormHide();
    QDialog::hideEvent(event);
}

void StateWindow::FormShow() {
    const TextGrid& grid = table_.Grid();
    for (int c = design_.firstColumn; c <= design_.lastColumn; ++c) {
        const ColumnPlace place = design_.place(c);
        ColumnControls controls;
        controls.HeadLabel = MakeLabel(this, QString::fromStdString(std::string(grid.Cell(c, 0))),
                                       place.left, place.top + 10);
        controls.ThresholdEdit = new QLineEdit(QString::fromStdString(StartThreshold(c)), this);
        controls.ThresholdEdit->setGeometry(place.left, place.top + 50, kEditWidth, kEditHeight);
        controls.ThresholdEdit->show();
        controls.AboveLabel = MakeLabel(this, QStringLiteral("N"), place.left, place.top + 30);
        controls.BelowLabel = MakeLabel(this, QStringLiteral("N"), place.left, place.top + 80);
        controls.BelowLabel->setVisible(ShowsBelow(c));
        columns_[c] = controls;
    }
    AfterShow();
}

void StateWindow::FormHide() {
    // Without controls there are no thresholds to read, so BeforeHide is skipped too.
    if (columns_.empty()) return;
    BeforeHide();
    for (auto& [c, controls] : columns_) {
        delete controls.HeadLabel;
        delete controls.AboveLabel;
        delete controls.ThresholdEdit;
        delete controls.BelowLabel;
    }
    columns_.clear();
}

void StateWindow::ResetResults() {
    for (auto& [c, controls] : columns_) {
        controls.AboveLabel->setText(QStringLiteral("N"));
        controls.AboveLabel->adjustSize();
        controls.BelowLabel->setText(QStringLiteral("N"));
        controls.BelowLabel->adjustSize();
    }
}

void StateWindow::Button_CalculateClick() {
    const TextGrid& grid = table_.Grid();
    for (auto& [c, controls] : columns_) {
        const std::string threshold = controls.ThresholdEdit->text().toStdString();
        for (auto [count, label] : {std::pair{&CountRunAbove, controls.AboveLabel},
                                    std::pair{&CountRunBelow, controls.BelowLabel}}) {
            // Columns go in ascending order, above before below. The first non-integer ends the
            // whole calculation: results already written stay, and later columns keep their old
            // texts. The below run is counted even where its label is hidden.
            const RunCount run = count(threshold, grid, c);
            if (run.notInteger) {
                ShowMessage(this, QString::fromStdString(NotIntegerMessage(*run.notInteger)));
                return;
            }
            label->setText(QString::fromStdString(run.text));
            label->adjustSize();
        }
    }
}

}  // namespace analyzer
