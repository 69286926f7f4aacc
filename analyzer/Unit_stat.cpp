/*
 * Keeps one threshold text per column in two places: SavedThreshold_ for later shows in the same
 * run and a state file for later runs. AfterShow loads the file over the start texts, so a stored
 * line wins over the remembered one. BeforeHide writes the boxes back to both places.
 */
#include "Unit_stat.h"

#include <QLineEdit>

#include "formutil.h"
#include "tables.h"
#include "tablewindow.h"
#include "textfile.h"

namespace analyzer {

namespace {
constexpr StateWindowDesign kDesign = {"State",          {481, 222},      {392, 48, 75, 25},
                                       kFirstStatColumn, kLastStatColumn, &StatColumnPlace};
}

TForm_Stat::TForm_Stat(const TableWindow& table, const std::filesystem::path& programFolder,
                       QWidget* parent)
    : StateWindow(table, kDesign, parent) {
    FormCreate(programFolder);
}

void TForm_Stat::FormCreate(const std::filesystem::path& programFolder) {
    StateFileName_ = programFolder / kStateFileName;
    // One entry per column, so StartThreshold can index the vector before a first hide has stored
    // any texts.
    SavedThreshold_.assign(kStatColumns, "1");
}

std::string TForm_Stat::StartThreshold(int col) const {
    return SavedThreshold_[static_cast<size_t>(col - kFirstStatColumn)];
}

bool TForm_Stat::ShowsBelow(int col) const {
    // "E > O", "E < O" and "E = O" hold only 0 and 1: their below run is
    // computed but not shown.
    return col < 12 || col > 14;
}

void TForm_Stat::Button_LoadClick() {
    if (const auto lines = ReadStateFile(StateFileName_)) {
        for (size_t k = 0; k < lines->size(); ++k) {
            // Line k belongs to column kFirstStatColumn + k. Surplus lines match no column and are
            // dropped; missing lines leave their boxes as they stand.
            const auto it = Columns().find(kFirstStatColumn + static_cast<int>(k));
            if (it != Columns().end())
                it->second.ThresholdEdit->setText(QString::fromStdString((*lines)[k]));
        }
    }
    ResetResults();
}

std::vector<std::string> TForm_Stat::EditTexts() const {
    std::vector<std::string> texts;
    // The order of these texts is the file's line order and the index order of StartThreshold, so
    // all three must agree.
    for (const auto& [c, controls] : Columns())
        texts.push_back(controls.ThresholdEdit->text().toStdString());
    return texts;
}

bool TForm_Stat::Button_SaveClick() {
    if (common::SaveFileAtomically(StateFileName_, StateFileText(EditTexts()))) return true;
    ShowMessage(parentWidget(),
                QString::fromStdString(StateFileNotWrittenMessage(StateFileName_.string())));
    return false;
}

void TForm_Stat::BeforeHide() {
    Button_SaveClick();
    SavedThreshold_ = EditTexts();  // remembered for the rest of the run, saved or not
}

}  // namespace analyzer
