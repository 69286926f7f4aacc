// The "Tickets" window, beside the main window like the "Run board": the
// user's tickets checked against the history, filter sets with their exact
// odds and back-test, and tickets generated among the combinations a set
// passes. Four tabs:
//   - "Check": tickets typed (or pasted) into a grid, one per row, or opened
//     from a tickets file; per ticket the draws sharing 0..k numbers with it
//     beside what fair draws give, and for the ticket selected the draws
//     that shared the most, newest first.
//   - "Filters": a row per measure a combination decides, plus "Shared with
//     newest", with a low and a high bound; the exact count of the passing
//     combinations and the back-test (the past draws that pass against what
//     the exact odds give, and what each range alone rejects), counted again
//     at every edit. Filter files are loaded and saved.
//   - "Generate": so many different tickets drawn uniformly among the
//     combinations the "Filters" set passes, from a seed; saved as a tickets
//     file.
//   - "Wheels": wheels with a proven guarantee T if M (wheelstab.h).
// Counts run on threads of the window's own (JobLane), with a progress bar;
// a new edit cancels the count under way, so the window never waits. It
// follows the game (each game keeps its own filter set for the run), every
// reload and the as-of draw, through the notifier. The window says, above
// the tabs, that every combination has the same chance and what a filter
// does and does not change.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/generator.h"
#include "analyzer/core/history.h"
#include "analyzer/core/tickets.h"
#include "analyzer/gui/joblane.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace analyzer {

class HistoryNotifier;
class StringGrid;
class WheelsTab;

class TicketsWindow : public QDialog {
    Q_OBJECT
  public:
    explicit TicketsWindow(const HistoryNotifier& history, QWidget* parent = nullptr);
    ~TicketsWindow() override;

    // --- What the tabs show and do, for tests and scripts -------------------

    // The tickets of the "Check" grid's correct rows, in order.
    const std::vector<Ticket>& Tickets() const { return tickets_; }
    // Puts the lines of a tickets file's text in the "Check" grid (blank
    // and '#' lines left out; incorrect ones stay, marked).
    void SetTicketLines(const std::vector<std::string>& lines);
    // Opens a tickets file into the "Check" grid; its incorrect lines are
    // told in one message.
    bool OpenTickets(const QString& path);
    bool SaveTickets(const QString& path);

    // The filter set of the "Filters" grid as it stands (rows with an
    // incorrect bound left out), in the order of the rows: the set of the
    // newest count.
    const FilterSet& Filters() const { return filters_; }
    // Sets the grid's bounds to the set's (and clears the other rows).
    void SetFilters(const FilterSet& set);
    bool LoadFilters(const QString& path);
    bool SaveFilters(const QString& path);

    // Generates with the count and seed of the "Generate" tab.
    void Generate();
    const std::vector<Ticket>& Generated() const { return generated_; }
    bool SaveGenerated(const QString& path);

    // Whether a count of any tab is under way.
    bool Counting() const;
    // The last results shown (nothing while a count is under way or before
    // the first).
    const std::optional<PassCount>& ShownCount() const { return count_; }
    const std::optional<BackTest>& ShownBackTest() const { return backTest_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The document the tabs count from (as of the back-test's draw), shared
    // with the threads: a copy taken at each reload.
    void TakeSnapshot();
    void Reload();
    void GameChanged();
    // The rows of the game's filter measures, with the bounds of shown.
    void FillFilterRows(const FilterSet& shown);

    void TicketsEdited();
    void StartCheck();
    void ShowCheck(uint64_t run, std::vector<TicketCheck> checks);
    void ShowBestDraws();
    // The check grid of a game with a second pool: a column per pair.
    void ShowPairsCheck(int draws);

    void FiltersEdited();
    void StartCount();
    // The results of the count of run, for set.
    void ShowCount(uint64_t run, const FilterSet& set, const PassCount& count,
                   const BackTest& test);

    void ShowGenerated(uint64_t run, Generation generation, uint64_t seed);
    void NewSeed();
    void ShowGenerateHint();

    // The file a file dialog of the window's folder asks for (the folder
    // follows it); empty when none was chosen.
    enum class FileDialog { Open, Save };
    QString AskFile(FileDialog dialog, const QString& title, const QString& filter,
                    const QString& suggestedName = {});
    void OpenTicketsClick();
    void SaveTicketsClick();
    void LoadFiltersClick();
    void SaveFiltersClick();
    void SaveGeneratedClick();
    void GridDblClick(StringGrid* grid);
    void CopyAll1Click();
    bool PasteTickets();

    const HistoryNotifier& history_;
    std::shared_ptr<const History> snapshot_;
    // The game the rows are for.
    const Game* game_;
    // Each game's filter set for the run.
    std::map<const Game*, FilterSet> gameFilters_;
    bool stale_ = true;
    bool filling_ = false;  // the grids are being filled, not edited

    std::vector<Ticket> tickets_;
    std::vector<TicketCheck> checks_;
    FilterSet filters_;
    std::optional<PassCount> count_;
    std::optional<BackTest> backTest_;
    std::vector<Ticket> generated_;

    // One lane per tab: a count of one tab never waits for another's.
    JobLane checkLane_;
    JobLane countLane_;
    JobLane generateLane_;
    // The newest run of each; a result of an older one is dropped.
    uint64_t checkRun_ = 0;
    uint64_t countRun_ = 0;
    uint64_t generateRun_ = 0;
    QString folder_;

    QLabel* noticeLabel_;
    QTabWidget* tabs_;
    // "Check"
    QTableWidget* ticketsGrid_;
    QPushButton* openButton_;
    QPushButton* saveTicketsButton_;
    QPushButton* clearTicketsButton_;
    QLabel* ticketsMessage_;
    QLabel* checkLabel_;
    QProgressBar* checkProgress_;
    StringGrid* checkGrid_;
    QLabel* bestLabel_;
    StringGrid* bestGrid_;
    // "Filters"
    QTableWidget* filtersGrid_;
    QPushButton* loadFiltersButton_;
    QPushButton* saveFiltersButton_;
    QPushButton* clearFiltersButton_;
    QLabel* oddsLabel_;
    QLabel* backTestLabel_;
    QLabel* filterMessage_;
    QProgressBar* countProgress_;
    // "Generate"
    QSpinBox* countSpin_;
    QLineEdit* seedEdit_;
    QPushButton* newSeedButton_;
    QPushButton* generateButton_;
    QPushButton* saveGeneratedButton_;
    QLabel* generateLabel_;
    QProgressBar* generateProgress_;
    StringGrid* generatedGrid_;
    // "Wheels"
    WheelsTab* wheelsTab_;

    QMenu* popupMenu_;
    QAction* copyAllAction_;
    StringGrid* menuGrid_ = nullptr;
};

}  // namespace analyzer
