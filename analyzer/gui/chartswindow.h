// The "Charts" window: one chart of the document at a time, chosen by kind
// (number frequency, a measure over time, observed against expected) and
// measure, drawn with Qt Charts from the same chart model that
// `dravix --chart` writes. It follows every reload, the game, and each
// threshold saved in "State" (the document's thresholds); "Save..." writes
// the chart as PNG or SVG, "Copy" puts it on the clipboard as an image. Its
// choices and the moving average's window are kept in a settings file of
// the game's in the data folder.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analyzer/core/chartdata.h"
#include "analyzer/gui/formutil.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace analyzer {

class History;
class HistoryNotifier;

class ChartsWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ChartsWindow(const HistoryNotifier& history, QWidget* parent = nullptr);
    ~ChartsWindow() override;

    // Builds the chart again when the window is shown (a threshold saved).
    void Refresh();
    // The chart shown and its model.
    const ChartModel& Model() const { return model_; }
    QChart* Chart() const;
    // What "Save..." does with the file the user named; false (after a
    // message) when it cannot be written.
    bool SaveTo(const QString& path);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The document the charts are drawn from (as of the back-test's draw
    // while one is set): every read goes through here.
    const History& Analysed() const;
    void Rebuild();
    void FillMeasures();
    void KindChanged();
    void MeasureChanged();
    void AverageEdited(const QString& text);
    void SaveClick();
    void CopyClick();
    void KeepSettings();
    // The game's settings file, read again (another game).
    void ReadSettings();

    const HistoryNotifier& history_;
    std::filesystem::path settingsFile_;
    ChartSettings settings_;
    ChartModel model_;
    SettingsSaveNotice saveNotice_;
    // The chart waits for the next show (none yet, or a reload came while
    // the window was hidden).
    bool stale_ = true;
    QString saveFolder_;
    QComboBox* kindCombo_;
    QLabel* measureLabel_;
    QComboBox* measureCombo_;
    QLabel* averageLabel_;
    QLineEdit* averageEdit_;
    QPushButton* saveButton_;
    QPushButton* copyButton_;
    QChartView* chartView_;
};

}  // namespace analyzer
