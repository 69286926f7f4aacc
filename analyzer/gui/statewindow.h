// The "State" window ("TForm_Stat" in the form design): run counts of the
// measures of the "Table" grid (fourteen for 6 of 52), with thresholds kept between shows
// and, in the game's state file in the data folder, between runs. The
// thresholds are the document's (HistoryNotifier): the window shows them and
// hands back what the user typed when it closes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/gui/statewindowbase.h"

namespace analyzer {

class StateWindow : public StateWindowBase {
    Q_OBJECT
  public:
    explicit StateWindow(HistoryNotifier& history, QWidget* parent = nullptr);

    // Fills the edit boxes from the state file, when there is one; every
    // result reads "N".
    void Button_LoadClick();
    // Keeps the thresholds of the edit boxes and writes them to the state
    // file; false (after a message) when it cannot be written.
    bool Button_SaveClick();

    // The thresholds remembered between shows, by line of the state file.
    const std::vector<std::string>& SavedThreshold() const;
    std::filesystem::path StateFileName() const;

  protected:
    std::string StartThreshold(int col) const override;
    void AfterShow() override { Button_LoadClick(); }
    void BeforeHide() override;
    bool ShowsBelow(int col) const override;

  private:
    std::vector<std::string> EditTexts() const;

    HistoryNotifier& notifier_;
};

}  // namespace analyzer
