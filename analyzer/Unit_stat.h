// The "State" window: run counts of the fourteen measures of the "Table"
// window, with thresholds kept between shows and, in the state file beside
// the program, between runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "statewindow.h"

namespace analyzer {

class TForm_Stat : public StateWindow {
    Q_OBJECT
  public:
    TForm_Stat(const TableWindow& table, const std::filesystem::path& programFolder,
               QWidget* parent = nullptr);

    // Fills the edit boxes from the state file, when there is one; every
    // result reads "N".
    void Button_LoadClick();
    // Writes the thresholds of the edit boxes to the state file; false (after
    // a message) when it cannot be written.
    bool Button_SaveClick();

    // The thresholds remembered between shows, by statistic column.
    const std::vector<std::string>& SavedThreshold() const { return SavedThreshold_; }
    const std::filesystem::path& StateFileName() const { return StateFileName_; }

  protected:
    std::string StartThreshold(int col) const override;
    void AfterShow() override { Button_LoadClick(); }
    void BeforeHide() override;
    bool ShowsBelow(int col) const override;

  private:
    void FormCreate(const std::filesystem::path& programFolder);
    std::vector<std::string> EditTexts() const;

    std::vector<std::string> SavedThreshold_;
    std::filesystem::path StateFileName_;
};

}  // namespace analyzer
