#include "analyzer/gui/statewindow.h"

#include <QLineEdit>

#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"

namespace analyzer {

namespace {
constexpr StateWindowDesign kDesign = {
    "TForm_Stat", "State", {481, 222}, {392, 48, 75, 25}, StatisticsGrid::Table};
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
    const size_t line = static_cast<size_t>(MeasureOf(col).stateLine);
    return line < SavedThreshold().size() ? SavedThreshold()[line] : std::string();
}

bool StateWindow::ShowsBelow(int col) const {
    // A flag ("E > O", "E < O", "E = O") holds only 0 and 1: its below run
    // is computed but not shown.
    return !MeasureOf(col).flag;
}

void StateWindow::Button_LoadClick() {
    if (const auto lines = notifier_.ReadStateThresholds()) {
        for (const auto& [c, controls] : Columns()) {
            const size_t line = static_cast<size_t>(MeasureOf(c).stateLine);
            if (line < lines->size())
                controls.ThresholdEdit->setText(QString::fromStdString((*lines)[line]));
        }
    }
    ResetResults();
}

std::vector<std::string> StateWindow::EditTexts() const {
    // By line of the state file: a line whose measure the game does not
    // show keeps the threshold it has.
    std::vector<std::string> texts = notifier_.StateThresholds();
    for (const auto& [c, controls] : Columns()) {
        const size_t line = static_cast<size_t>(MeasureOf(c).stateLine);
        if (line < texts.size()) texts[line] = controls.ThresholdEdit->text().toStdString();
    }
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
