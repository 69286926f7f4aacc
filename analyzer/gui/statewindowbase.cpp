/*
 * Builds a window of threshold boxes and run counts, one set of controls for each statistic column
 * of a grid. The controls live from one show to the next hide: showEvent runs FormShow, which
 * creates them, has MakeRoom place them by their real widths and then calls the AfterShow hook.
 * hideEvent runs FormHide, which calls BeforeHide while the boxes can still be read and then
 * deletes them. Between the two, columns_ holds the controls by column number, and the Calculate
 * button reads each box and fills the labels from the history's analysed document.
 */
#include "analyzer/gui/statewindowbase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/stats/runstats.h"

namespace analyzer {

namespace {
constexpr int kEditWidth = 40;
constexpr int kEditHeight = 21;

// Labels and edit boxes are named for their role and column
// ("ThresholdEdit9"), as they would be in a form design.
QString ControlName(const char* role, int col) {
    return QString::fromLatin1(role) + QString::number(col);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    // A child created after its parent's children were shown stays hidden until shown itself, and
    // FormShow runs at that point.
    label->show();
    return label;
}
}  // namespace

ColumnPlace StateColumnPlace(const Game& game, StatisticsGrid grid, int col) {
    constexpr int kLineHeight = 120;
    constexpr int kLeft = 10;
    const std::vector<const Measure*>& measures = StatisticMeasures(game, grid);
    ColumnPlace place{kLeft, 0};
    const int index = col - FirstStatisticColumn(grid);
    for (int i = 0; i <= index && i < static_cast<int>(measures.size()); ++i) {
        const StatePlace& p = measures[static_cast<size_t>(i)]->statePlace;
        if (i == 0 || p.line != measures[static_cast<size_t>(i - 1)]->statePlace.line)
            place = {kLeft, p.line * kLineHeight};
        // Leaves before the column's own advance is added, since that advance places the next
        // column.
        if (i == index) break;
        place.left += p.advance;
    }
    return place;
}

std::vector<int> SpreadColumns(const std::vector<int>& designedLefts,
                               const std::vector<int>& widths, int gap) {
    std::vector<int> lefts(designedLefts.size());
    for (size_t i = 0; i < lefts.size(); ++i) {
        lefts[i] = designedLefts[i];
        // Columns only move right, and each push carries on to the next. Designed lefts 10, 60,
        // 110 with widths 70, 40, 40 and a gap of 10 become 10, 90, 140. widths needs an entry for
        // each column.
        if (i > 0) lefts[i] = std::max(lefts[i], lefts[i - 1] + widths[i - 1] + gap);
    }
    return lefts;
}

StateWindowBase::StateWindowBase(const HistoryNotifier& history, const StateWindowDesign& design,
                                 QWidget* parent)
    : QDialog(parent), history_(history), design_(design) {
    setObjectName(QString::fromUtf8(design.objectName));
    setWindowTitle(QString::fromUtf8(design.caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetDesignFont(this);
    setFixedSize(design.clientSize);
    calculateButton_ = new QPushButton(QStringLiteral("Calculate"), this);
    calculateButton_->setObjectName(QStringLiteral("Button_Calculate"));
    calculateButton_->setGeometry(design.calculateRect);
    connect(calculateButton_, &QPushButton::clicked, this, &StateWindowBase::Button_CalculateClick);
}

void StateWindowBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // Building again then would replace the entries in columns_ while their old controls were
    // still on the window.
    if (!event->spontaneous()) {
        FormShow();
        CentreOn(this, nullptr);  // at the size the layout gave it
    }
}

void StateWindowBase::hideEvent(QHideEvent* event) {
    // A window that is merely minimised keeps its controls and what was typed in them.
    if (!event->spontaneous()) FormHide();
    QDialog::hideEvent(event);
}

const Measure& StateWindowBase::MeasureOf(int col) const {
    return StatisticMeasure(history_.GameOf(), design_.grid, col);
}

ColumnPlace StateWindowBase::PlaceOf(int col) const {
    return StateColumnPlace(history_.GameOf(), design_.grid, col);
}

std::string StateWindowBase::StartThreshold(int col) const {
    return std::string(MeasureOf(col).stateDefault);
}

void StateWindowBase::FormShow() {
    const int last = LastStatisticColumn(history_.GameOf(), design_.grid);
    for (int c = FirstStatisticColumn(design_.grid); c <= last; ++c) {
        const ColumnPlace place = PlaceOf(c);
        const Measure& measure = MeasureOf(c);
        ColumnControls controls;
        controls.HeadLabel =
            MakeLabel(this, QString::fromStdString(measure.header), place.left, place.top + 10);
        controls.ThresholdEdit = new QLineEdit(QString::fromStdString(StartThreshold(c)), this);
        controls.ThresholdEdit->setGeometry(place.left, place.top + 50, kEditWidth, kEditHeight);
        controls.ThresholdEdit->show();
        controls.ThresholdEdit->setObjectName(ControlName("ThresholdEdit", c));
        controls.AboveLabel = MakeLabel(this, QStringLiteral("N"), place.left, place.top + 30);
        controls.BelowLabel = MakeLabel(this, QStringLiteral("N"), place.left, place.top + 80);
        // MakeLabel has already shown the label, so it is hidden again here. It still exists and
        // is filled by Calculate, which spares the other code a null check.
        controls.BelowLabel->setVisible(ShowsBelow(c));
        controls.HeadLabel->setObjectName(ControlName("HeadLabel", c));
        controls.AboveLabel->setObjectName(ControlName("AboveLabel", c));
        controls.BelowLabel->setObjectName(ControlName("BelowLabel", c));
        columns_[c] = controls;
    }
    // Needs all columns in place, because it measures their labels. AfterShow comes last so that a
    // derived class finds the boxes ready to fill, as StateWindow does when it loads its
    // thresholds.
    MakeRoom();
    AfterShow();
}

void StateWindowBase::MakeRoom() {
    // The designed gap between two edit boxes, and the margin of the
    // leftmost column, on the right too.
    constexpr int kGap = 10;
    constexpr int kMargin = 10;
    const auto widthOf = [](const ColumnControls& controls) {
        // A column is as wide as its widest control, so a long header pushes its neighbours away
        // even though the edit boxes have a fixed width.
        return std::max({controls.HeadLabel->width(), controls.AboveLabel->width(),
                         controls.ThresholdEdit->width(), controls.BelowLabel->width()});
    };
    // The columns by row (their designed top), left to right.
    std::map<int, std::vector<int>> rows;
    for (const auto& [c, controls] : columns_)
        rows[PlaceOf(c).top].push_back(c);
    int right = 0;
    QRect button = design_.calculateRect;
    for (const auto& [top, cols] : rows) {
        std::vector<int> designed;
        std::vector<int> widths;
        for (const int c : cols) {
            // The designed place is used, not the control's present one, so the spreading starts
            // from the design.
            designed.push_back(PlaceOf(c).left);
            widths.push_back(widthOf(columns_.at(c)));
        }
        const std::vector<int> lefts = SpreadColumns(designed, widths, kGap);
        for (size_t i = 0; i < cols.size(); ++i) {
            const ColumnControls& controls = columns_.at(cols[i]);
            for (QWidget* w : {static_cast<QWidget*>(controls.HeadLabel),
                               static_cast<QWidget*>(controls.AboveLabel),
                               static_cast<QWidget*>(controls.ThresholdEdit),
                               static_cast<QWidget*>(controls.BelowLabel)}) {
                w->move(lefts[i], w->y());
            }
        }
        const int rowRight = lefts.back() + widths.back();
        right = std::max(right, rowRight);
        // "Calculate" beside a row that reaches it moves on with it.
        const int rowBottom = top + 80 + kEditHeight;
        // Only a row that overlaps the button in height can push it. With the button at left 408,
        // top 48, a row at top 0 reaching to 405 moves it to 415, while a row at top 120 leaves it
        // alone.
        if (top < button.bottom() && rowBottom > button.top() && rowRight + kGap > button.left())
            button.moveLeft(rowRight + kGap);
    }
    calculateButton_->setGeometry(button);
    // QRect::right() is the last pixel inside the rectangle, hence the 1 to get the edge after it.
    right = std::max(right, button.right() + 1);
    // Starts from the design's width, not the current one, so a window widened at one show can be
    // narrower at the next. The height stays as designed.
    const int width = std::max(design_.clientSize.width(), right + kMargin);
    setFixedSize(width, design_.clientSize.height());
}

void StateWindowBase::FormHide() {
    // Nothing was built, or it is already gone, so BeforeHide is not called: a derived class would
    // have no boxes to read.
    if (columns_.empty()) return;
    // Must come before the deletes, since StateWindow saves the texts of the edit boxes here.
    BeforeHide();
    for (auto& [c, controls] : columns_) {
        delete controls.HeadLabel;
        delete controls.AboveLabel;
        delete controls.ThresholdEdit;
        delete controls.BelowLabel;
    }
    // Drops the pointers just deleted, so that the next FormShow starts from nothing.
    columns_.clear();
}

// Returns the labels to the "N" they start with and leaves the thresholds in the boxes as they
// are.
void StateWindowBase::ResetResults() {
    for (auto& [c, controls] : columns_) {
        controls.AboveLabel->setText(QStringLiteral("N"));
        controls.AboveLabel->adjustSize();
        controls.BelowLabel->setText(QStringLiteral("N"));
        controls.BelowLabel->adjustSize();
        controls.AboveLabel->setToolTip({});
        controls.BelowLabel->setToolTip({});
        controls.ThresholdEdit->setToolTip({});
    }
}

void StateWindowBase::Button_CalculateClick() {
    for (auto& [c, controls] : columns_) {
        const std::string threshold = controls.ThresholdEdit->text().toStdString();
        // A threshold that is no number counts no run: its "N"s and its box
        // say why.
        const QString refusal = QString::fromStdString(stats::ThresholdRefusal(threshold));
        controls.AboveLabel->setToolTip(refusal);
        controls.BelowLabel->setToolTip(refusal);
        controls.ThresholdEdit->setToolTip(refusal);
        // Pairs each counting method with its label so that both directions share one body; the
        // method is called through the member pointer.
        for (auto [count, label] : {std::pair{&History::CountRunAbove, controls.AboveLabel},
                                    std::pair{&History::CountRunBelow, controls.BelowLabel}}) {
            const RunCount run = (history_.Analysed().*count)(design_.grid, threshold, c);
            if (run.notInteger) {
                ShowMessage(this, QString::fromStdString(NotIntegerMessage(*run.notInteger)));
                // Ends the whole calculation, so the message appears once and not for each column.
                // Labels already filled keep their new counts.
                return;
            }
            label->setText(QString::fromStdString(run.text));
            // The labels are in no layout, so each must be resized to its text or a longer count
            // would be cut off.
            label->adjustSize();
        }
    }
}

}  // namespace analyzer
