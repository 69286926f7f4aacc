#include "analyzer/gui/statewindowbase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"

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
    label->show();
    return label;
}
}  // namespace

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
    if (!event->spontaneous()) {
        CentreOn(this, nullptr);
        FormShow();
    }
}

void StateWindowBase::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) FormHide();
    QDialog::hideEvent(event);
}

void StateWindowBase::FormShow() {
    for (int c = design_.firstColumn; c <= design_.lastColumn; ++c) {
        const ColumnPlace place = design_.place(c);
        const Measure& measure = StatisticMeasure(history_.GameOf(), design_.grid, c);
        ColumnControls controls;
        controls.HeadLabel =
            MakeLabel(this, QString::fromStdString(measure.header), place.left, place.top + 10);
        controls.ThresholdEdit = new QLineEdit(QString::fromStdString(StartThreshold(c)), this);
        controls.ThresholdEdit->setGeometry(place.left, place.top + 50, kEditWidth, kEditHeight);
        controls.ThresholdEdit->show();
        controls.ThresholdEdit->setObjectName(ControlName("ThresholdEdit", c));
        controls.AboveLabel = MakeLabel(this, QStringLiteral("N"), place.left, place.top + 30);
        controls.BelowLabel = MakeLabel(this, QStringLiteral("N"), place.left, place.top + 80);
        controls.BelowLabel->setVisible(ShowsBelow(c));
        controls.HeadLabel->setObjectName(ControlName("HeadLabel", c));
        controls.AboveLabel->setObjectName(ControlName("AboveLabel", c));
        controls.BelowLabel->setObjectName(ControlName("BelowLabel", c));
        columns_[c] = controls;
    }
    AfterShow();
}

void StateWindowBase::FormHide() {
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

void StateWindowBase::ResetResults() {
    for (auto& [c, controls] : columns_) {
        controls.AboveLabel->setText(QStringLiteral("N"));
        controls.AboveLabel->adjustSize();
        controls.BelowLabel->setText(QStringLiteral("N"));
        controls.BelowLabel->adjustSize();
    }
}

void StateWindowBase::Button_CalculateClick() {
    for (auto& [c, controls] : columns_) {
        const std::string threshold = controls.ThresholdEdit->text().toStdString();
        for (auto [count, label] : {std::pair{&History::CountRunAbove, controls.AboveLabel},
                                    std::pair{&History::CountRunBelow, controls.BelowLabel}}) {
            const RunCount run = (history_.Analysed().*count)(design_.grid, threshold, c);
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
