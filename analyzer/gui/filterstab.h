// The "Filters" tab of the "Tickets" window: a row per measure a
// combination decides, plus "Shared with newest", with a low and a high
// bound; the exact count of the passing combinations and the back-test (the
// past draws that pass against what the exact odds give, and what each
// range alone rejects), counted again at every edit on a thread of the
// tab's own. Filter files are loaded and saved. Each game keeps its own
// filter set for the run.
#pragma once

#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/history.h"
#include "analyzer/gui/joblane.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace analyzer {

class TicketsFolder;

class FiltersTab : public QWidget {
    Q_OBJECT
  public:
    FiltersTab(const Game& game, TicketsFolder& folder, QWidget* parent = nullptr);
    ~FiltersTab() override;

    // Another game: its rows, with the set it had in this run (nothing is
    // counted before the next snapshot).
    void SetGame(const Game& game);
    // The history to count against (nothing: no count until the next one).
    void SetSnapshot(std::shared_ptr<const History> snapshot);
    void StartCount();

    // The filter set of the grid as it stands (rows with an incorrect bound
    // left out), in the order of the rows: the set of the newest count.
    const FilterSet& Filters() const { return filters_; }
    // Sets the grid's bounds to the set's (and clears the other rows).
    void SetFilters(const FilterSet& set);
    bool LoadFilters(const QString& path);
    bool SaveFilters(const QString& path);
    bool Counting() const { return countLane_.Busy(); }
    // Keno: the size of the tickets the set ranges over and the generator
    // gives (the game's k at first, and for every other game); another size
    // shows that size's rows, with the set it had in this run.
    int Spots() const { return spots_; }
    void SetSpots(int spots);
    // The game of the tickets the set ranges over (TicketGame of games.h).
    const Game& TicketGame() const;
    // The last results shown (nothing while a count is under way or before
    // the first).
    const std::optional<PassCount>& ShownCount() const { return count_; }
    const std::optional<BackTest>& ShownBackTest() const { return backTest_; }

  private:
    // The rows of the game's filter measures, with the bounds of shown.
    void FillFilterRows(const FilterSet& shown);
    void FillSpots();
    void FiltersEdited();
    // The results of the count of run, for set.
    // (No back-test for keno spots: draws are no such tickets.)
    void ShowCount(uint64_t run, const FilterSet& set, const PassCount& count,
                   const std::optional<BackTest>& test);
    void LoadFiltersClick();
    void SaveFiltersClick();

    const Game* game_;
    TicketsFolder& folder_;
    std::shared_ptr<const History> snapshot_;
    int spots_ = 0;
    // Each game's filter set for the run (of each size of tickets).
    std::map<const Game*, FilterSet> gameFilters_;
    bool filling_ = false;  // the grid is being filled, not edited
    FilterSet filters_;
    std::optional<PassCount> count_;
    std::optional<BackTest> backTest_;
    JobLane countLane_;
    // The newest run; a result of an older one is dropped.
    uint64_t countRun_ = 0;

    QTableWidget* filtersGrid_;
    QPushButton* loadFiltersButton_;
    QPushButton* saveFiltersButton_;
    QPushButton* clearFiltersButton_;
    QLabel* oddsLabel_;
    QLabel* backTestLabel_;
    QLabel* filterMessage_;
    QProgressBar* countProgress_;
    QLabel* spotsLabel_;
    QComboBox* spotsCombo_;
};

}  // namespace analyzer
