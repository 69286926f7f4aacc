#include "analyzer/gui/statewindow.h"

#include <QLineEdit>

#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"

namespace analyzer {

ColumnPlace StatColumnPlace(int col) {
    ColumnPlace place{10, 0};
    for (int c = kFirstStatColumn; c < col; ++c) {
        place.left += (c >= 9 && c <= 11) || c == 14 ? 80 : 50;
        if (c == 8) place = {10, 120};  // the second row of columns
    }
    return place;
}

namespace {
constexpr StateWindowDesign kDesign = {
    "TForm_Stat",          "State",          {481, 222},      {392, 48, 75, 25},
    StatisticsGrid::Table, kFirstStatColumn, kLastStatColumn, &StatColumnPlace};
}

StateWindow::StateWindow(HistoryNotifier& history, QWidget* parent)
    : StateWindowBase(history, kDesign, parent), notifier_(history) {}

const std::vector<std::string>& StateWindow::SavedThreshold() const {
    return notifier_.RememberedThresholds();
}

std::filesystem::path StateWindow::StateFileName() const {
    return notifier_.StateFilePath();
}

std::string StateWindow::StartThreshold(int col) const {
    return SavedThreshold()[static_cast<size_t>(col - kFirstStatColumn)];
}

bool StateWindow::ShowsBelow(int col) const {
    // "E > O", "E < O" and "E = O" hold only 0 and 1: their below run is
    // computed but not shown.
    const Rule rule = StatisticMeasure(notifier_.GameOf(), StatisticsGrid::Table, col).rule;
    return rule != Rule::EvenOverOdd && rule != Rule::EvenUnderOdd && rule != Rule::EvenEqualsOdd;
}

void StateWindow::Button_LoadClick() {
    if (const auto lines = notifier_.ReadStateThresholds()) {
        for (size_t k = 0; k < lines->size(); ++k) {
            const auto it = Columns().find(kFirstStatColumn + static_cast<int>(k));
            if (it != Columns().end())
                it->second.ThresholdEdit->setText(QString::fromStdString((*lines)[k]));
        }
    }
    ResetResults();
}

std::vector<std::string> StateWindow::EditTexts() const {
    std::vector<std::string> texts;
    for (const auto& [c, controls] : Columns())
        texts.push_back(controls.ThresholdEdit->text().toStdString());
    return texts;
}

bool StateWindow::Button_SaveClick() {
    // Another program (another dravix) that changed the state file since
    // this window read it is asked about: overwrite its thresholds with
    // these, or keep them and take them as the game's.
    if (notifier_.StateFileChangedElsewhere() &&
        !Ask(parentWidget(),
             QString::fromStdString(StateFileChangedQuestion(StateFileName().string())),
             QStringLiteral("Overwrite"), QStringLiteral("Keep theirs"))) {
        notifier_.TakeStateFileThresholds();
        if (!Columns().empty()) Button_LoadClick();
        return true;
    }
    // Remembered for the rest of the run, saved or not; the run board and
    // the charts follow.
    if (notifier_.SaveStateThresholds(EditTexts())) return true;
    ShowMessage(parentWidget(),
                QString::fromStdString(StateFileNotWrittenMessage(StateFileName().string())));
    return false;
}

void StateWindow::BeforeHide() {
    Button_SaveClick();
}

}  // namespace analyzer
