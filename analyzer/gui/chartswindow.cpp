#include "analyzer/gui/chartswindow.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include "analyzer/core/tables.h"
#include "analyzer/gui/chartview.h"
#include "analyzer/gui/flowlayout.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/printing.h"

namespace analyzer {

namespace {
constexpr QSize kClientSize{900, 620};

// The kinds in the order of the box, as ChartKind counts them.
const char* const kKindTexts[] = {"Number frequency", "Measure over time",
                                  "Observed against expected"};
}  // namespace

ChartsWindow::ChartsWindow(const HistoryNotifier& history, QWidget* parent)
    : QDialog(parent),
      history_(history),
      settingsFile_(history.DataFolder() / ChartsSettingsFileName(history.GameOf())),
      settings_(ReadChartSettings(settingsFile_, history.GameOf())),
      saveFolder_(QDir::homePath()) {
    setObjectName(QStringLiteral("TForm_Charts"));
    setWindowTitle(QStringLiteral("Charts"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetDesignFont(this);
    resize(kClientSize);

    auto* kindLabel = new QLabel(QStringLiteral("Chart:"), this);
    kindCombo_ = new QComboBox(this);
    kindCombo_->setObjectName(QStringLiteral("ComboBox_kind"));
    for (const char* text : kKindTexts)
        kindCombo_->addItem(QString::fromLatin1(text));
    kindCombo_->setCurrentIndex(static_cast<int>(settings_.kind));
    kindLabel->setBuddy(kindCombo_);
    measureLabel_ = new QLabel(QStringLiteral("Measure:"), this);
    measureCombo_ = new QComboBox(this);
    measureCombo_->setObjectName(QStringLiteral("ComboBox_measure"));
    measureCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    measureLabel_->setBuddy(measureCombo_);
    averageLabel_ = new QLabel(QStringLiteral("Moving average:"), this);
    averageEdit_ = new QLineEdit(QString::number(settings_.movingAverage), this);
    averageEdit_->setObjectName(QStringLiteral("Edit_average"));
    averageEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    averageEdit_->setFixedWidth(70);
    averageLabel_->setBuddy(averageEdit_);
    saveButton_ = new QPushButton(QStringLiteral("Save..."), this);
    saveButton_->setObjectName(QStringLiteral("Button_save"));
    copyButton_ = new QPushButton(QStringLiteral("Copy"), this);
    copyButton_->setObjectName(QStringLiteral("Button_copy"));
    // Return in the moving average's box opens no file dialog.
    saveButton_->setAutoDefault(false);
    copyButton_->setAutoDefault(false);
    auto* printButton = new QPushButton(QStringLiteral("Print..."), this);
    printButton->setObjectName(QStringLiteral("Button_print"));
    printButton->setAutoDefault(false);
    // Empty until the first show draws the chart: the program's start pays
    // nothing for a window not opened.
    chartView_ = new QChartView(this);
    chartView_->setObjectName(QStringLiteral("ChartView1"));
    chartView_->setRenderHint(QPainter::Antialiasing);

    // One line of controls, or as many as a narrow window needs: each box
    // stays with its label, the buttons together.
    auto* controls = new FlowLayout;
    controls->setSpacing(12);
    const auto pair = [](QWidget* a, QWidget* b, QWidget* c = nullptr) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(a);
        row->addWidget(b);
        if (c) row->addWidget(c);
        return row;
    };
    controls->addLayout(pair(kindLabel, kindCombo_));
    controls->addLayout(pair(measureLabel_, measureCombo_));
    controls->addLayout(pair(averageLabel_, averageEdit_));
    controls->addLayout(pair(saveButton_, copyButton_, printButton));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(chartView_, 1);
    setTabOrder(kindCombo_, measureCombo_);
    setTabOrder(measureCombo_, averageEdit_);
    setTabOrder(averageEdit_, saveButton_);
    setTabOrder(saveButton_, copyButton_);
    FillMeasures();

    connect(kindCombo_, &QComboBox::activated, this, &ChartsWindow::KindChanged);
    connect(measureCombo_, &QComboBox::activated, this, &ChartsWindow::MeasureChanged);
    connect(averageEdit_, &QLineEdit::textEdited, this, &ChartsWindow::AverageEdited);
    connect(averageEdit_, &QLineEdit::editingFinished, this, [this] {
        // A refused window gives way to the one in use once the edit ends;
        // the tooltip goes on saying why.
        if (!ParseMovingAverage(averageEdit_->text().toStdString()))
            averageEdit_->setText(QString::number(settings_.movingAverage));
    });
    connect(saveButton_, &QPushButton::clicked, this, &ChartsWindow::SaveClick);
    connect(copyButton_, &QPushButton::clicked, this, &ChartsWindow::CopyClick);
    connect(printButton, &QPushButton::clicked, this, [this] {
        const ChartModel model = model_;
        PrintWithPreview(this, QPageLayout::Landscape,
                         [model](QPrinter& printer) { PrintChart(printer, model); });
    });
    connect(&history_, &HistoryNotifier::reloaded, this, &ChartsWindow::Refresh);
    connect(&history_, &HistoryNotifier::thresholdsChanged, this, &ChartsWindow::Refresh);
    connect(&history_, &HistoryNotifier::gameChanged, this, &ChartsWindow::ReadSettings);
    InstallKeyPreview(this, [this](QKeyEvent* e) { return ToggleMaximizedOnEsc(this, e); });
}

const History& ChartsWindow::Analysed() const {
    return history_.Analysed();
}

QChart* ChartsWindow::Chart() const {
    return chartView_->chart();
}

ChartsWindow::~ChartsWindow() {
    // QDialog's destructor hides the window, and the box losing the focus
    // then ends its edit: no longer this window's to answer.
    disconnect(averageEdit_, nullptr, this, nullptr);
}

void ChartsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    if (stale_) Rebuild();
    // Beside the main window, clear of the other windows' places.
    PlaceBesideMain(this, parentWidget());
}

void ChartsWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Another palette (a dark theme chosen): the chart in its theme.
    if (event->type() == QEvent::PaletteChange && !stale_) Rebuild();
}

void ChartsWindow::ReadSettings() {
    settingsFile_ = history_.DataFolder() / ChartsSettingsFileName(history_.GameOf());
    settings_ = ReadChartSettings(settingsFile_, history_.GameOf());
    kindCombo_->setCurrentIndex(static_cast<int>(settings_.kind));
    averageEdit_->setText(QString::number(settings_.movingAverage));
    TellRefusal(averageEdit_, {});
    FillMeasures();
    Refresh();
}

void ChartsWindow::Refresh() {
    // A hidden window waits for its next show: a reload costs it nothing.
    stale_ = !isVisible();
    if (!stale_) Rebuild();
}

void ChartsWindow::FillMeasures() {
    // The measure box lists the measures of the kind chosen; the moving
    // average belongs to a measure over time only.
    const bool overTime = settings_.kind == ChartKind::Measure;
    const bool distribution = settings_.kind == ChartKind::Distribution;
    measureCombo_->clear();
    if (overTime || distribution) {
        const std::vector<std::string>& names = overTime
                                                    ? TimeMeasureNames(history_.GameOf())
                                                    : DistributionMeasureNames(history_.GameOf());
        for (const std::string& name : names)
            measureCombo_->addItem(QString::fromStdString(name));
        measureCombo_->setCurrentText(QString::fromStdString(
            overTime ? settings_.timeMeasure : settings_.distributionMeasure));
    }
    measureLabel_->setEnabled(overTime || distribution);
    measureCombo_->setEnabled(overTime || distribution);
    averageLabel_->setEnabled(overTime);
    averageEdit_->setEnabled(overTime);
}

void ChartsWindow::Rebuild() {
    stale_ = false;
    ChartRequest request;
    request.kind = settings_.kind;
    request.measure = settings_.kind == ChartKind::Measure ? settings_.timeMeasure
                                                           : settings_.distributionMeasure;
    request.movingAverage = settings_.movingAverage;
    model_ = BuildChart(Analysed(), request, history_.StateThresholds());
    QChart* old = chartView_->chart();
    chartView_->setChart(
        MakeChart(model_, IsDark(palette())));  // the view owns the new chart, not the old one
    delete old;
}

void ChartsWindow::KindChanged() {
    const auto kind = static_cast<ChartKind>(kindCombo_->currentIndex());
    if (kind == settings_.kind) return;
    settings_.kind = kind;
    FillMeasures();
    KeepSettings();
    Rebuild();
}

void ChartsWindow::MeasureChanged() {
    const std::string name = measureCombo_->currentText().toStdString();
    std::string& kept = settings_.kind == ChartKind::Measure ? settings_.timeMeasure
                                                             : settings_.distributionMeasure;
    if (name == kept) return;
    kept = name;
    KeepSettings();
    Rebuild();
}

void ChartsWindow::AverageEdited(const QString& text) {
    // An empty box or 0 is refused (it may be a number being typed): the
    // chart keeps its window and the box's tooltip says so.
    const std::optional<int> n = ParseMovingAverage(text.toStdString());
    TellRefusal(averageEdit_, MovingAverageRefusal(text.toStdString(), settings_.movingAverage));
    if (!n || *n == settings_.movingAverage) return;
    settings_.movingAverage = *n;
    KeepSettings();
    Rebuild();
}

void ChartsWindow::KeepSettings() {
    saveNotice_.Report(this, SaveChartSettings(settingsFile_, settings_), settingsFile_);
}

bool ChartsWindow::SaveTo(const QString& path) {
    std::string error;
    if (SaveChart(model_, path.toStdString(), chartView_->size(), &error)) return true;
    ShowMessage(this, QString::fromStdString(StateFileNotWrittenMessage(path.toStdString())));
    return false;
}

void ChartsWindow::SaveClick() {
    const QString png = QStringLiteral("PNG image (*.png)");
    const QString svg = QStringLiteral("SVG image (*.svg)");
    QString filter = png;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save chart"),
                                                QDir(saveFolder_).filePath("chart.png"),
                                                png + QStringLiteral(";;") + svg, &filter);
    if (path.isEmpty()) return;
    // The format goes by the suffix; a name without one takes the filter's.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QStringLiteral("png") && suffix != QStringLiteral("svg"))
        path += filter == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    saveFolder_ = QFileInfo(path).absolutePath();
    SaveTo(path);
}

void ChartsWindow::CopyClick() {
    QGuiApplication::clipboard()->setImage(RenderChart(model_, chartView_->size()));
}

}  // namespace analyzer
