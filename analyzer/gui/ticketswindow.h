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
// Each tab is a widget of its own (checktab.h, filterstab.h, generatetab.h,
// wheelstab.h); the window holds them. Counts run on threads of each tab's
// own (JobLane), with a progress bar; a new edit cancels the count under
// way, so the window never waits. It follows the game (each game keeps its
// own filter set for the run), every reload and the as-of draw, through
// the notifier. The window says, above
// the tabs, that every combination has the same chance and what a filter
// does and does not change.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/history.h"
#include "analyzer/core/tickets.h"
#include "analyzer/gui/ticketsparts.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace analyzer {

class CheckTab;
class FiltersTab;
class GenerateTab;
class HistoryNotifier;
class StringGrid;
class WheelsTab;

class TicketsWindow : public QDialog {
    Q_OBJECT
  public:
    explicit TicketsWindow(const HistoryNotifier& history, QWidget* parent = nullptr);
    ~TicketsWindow() override;

    // --- What the tabs show and do, for tests and scripts -------------------

    // "Check" (checktab.h)
    const std::vector<Ticket>& Tickets() const;
    void SetTicketLines(const std::vector<std::string>& lines);
    bool OpenTickets(const QString& path);
    bool SaveTickets(const QString& path);

    // "Filters" (filterstab.h)
    const FilterSet& Filters() const;
    void SetFilters(const FilterSet& set);
    bool LoadFilters(const QString& path);
    bool SaveFilters(const QString& path);
    const std::optional<PassCount>& ShownCount() const;
    const std::optional<BackTest>& ShownBackTest() const;

    // "Generate" (generatetab.h)
    void Generate();
    const std::vector<Ticket>& Generated() const;
    bool SaveGenerated(const QString& path);

    // Whether a count of any tab is under way.
    bool Counting() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void MakeNotice();
    void MakeTabs();
    void MakeCopyMenu();
    void ConnectDocument();

    // The document the tabs count from (as of the back-test's draw), shared
    // with the threads: a copy taken at each reload.
    void TakeSnapshot();
    void Reload();
    void GameChanged();
    void CopyAll1Click();

    const HistoryNotifier& history_;
    std::shared_ptr<const History> snapshot_;
    // The game the tabs are for.
    const Game* game_;
    bool stale_ = true;
    TicketsFolder folder_;

    QLabel* noticeLabel_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    CheckTab* checkTab_ = nullptr;
    FiltersTab* filtersTab_ = nullptr;
    GenerateTab* generateTab_ = nullptr;
    WheelsTab* wheelsTab_ = nullptr;

    QMenu* popupMenu_ = nullptr;
    QAction* copyAllAction_ = nullptr;
    StringGrid* menuGrid_ = nullptr;
};

}  // namespace analyzer
