// The "Check" tab of the "Tickets" window: tickets typed (or pasted) into a
// grid, one per row, or opened from a tickets file; per ticket the draws
// sharing 0..k numbers with it beside what fair draws give, and for the
// ticket selected the draws that shared the most, newest first. The check
// runs on a thread of the tab's own, with a progress bar.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/core/history.h"
#include "analyzer/core/tickets.h"
#include "analyzer/gui/joblane.h"

class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace analyzer {

class StringGrid;
class TicketsFolder;

class CheckTab : public QWidget {
    Q_OBJECT
  public:
    CheckTab(const Game& game, TicketsFolder& folder, QWidget* parent = nullptr);
    ~CheckTab() override;

    // Another game: the rows are read again for it (nothing is checked
    // before the next snapshot).
    void SetGame(const Game& game);
    // The history to check against (nothing: no check until the next one).
    void SetSnapshot(std::shared_ptr<const History> snapshot);
    void StartCheck();

    // The tickets of the grid's correct rows, in order.
    const std::vector<Ticket>& Tickets() const { return tickets_; }
    // Puts the lines of a tickets file's text in the grid (blank and '#'
    // lines left out; incorrect ones stay, marked).
    void SetTicketLines(const std::vector<std::string>& lines);
    // Opens a tickets file into the grid; its incorrect lines are told in
    // one message.
    bool OpenTickets(const QString& path);
    bool SaveTickets(const QString& path);
    bool Counting() const { return checkLane_.Busy(); }

    // The grids "Copy All" copies.
    std::vector<StringGrid*> CopyGrids() const;
    // Ctrl+V and Delete on the tickets grid (not in a cell being edited):
    // true when the key was taken.
    bool TakeKey(QKeyEvent* e);

  private:
    void TicketsEdited();
    void ShowCheck(uint64_t run, std::vector<TicketCheck> checks);
    void ShowBestDraws();
    // The text above the grid: what fair draws give each ticket (a keno
    // game's: the ticket chosen, and the chance of each hit count).
    void ShowHeadline();
    // The check grid of a game with a second pool: a column per pair.
    void ShowPairsCheck(int draws);
    bool PasteTickets();
    void OpenTicketsClick();
    void SaveTicketsClick();

    const Game* game_;
    TicketsFolder& folder_;
    std::shared_ptr<const History> snapshot_;
    bool filling_ = false;  // the grid is being filled, not edited
    std::vector<Ticket> tickets_;
    std::vector<TicketCheck> checks_;
    JobLane checkLane_;
    // The newest run; a result of an older one is dropped.
    uint64_t checkRun_ = 0;

    QTableWidget* ticketsGrid_;
    QPushButton* openButton_;
    QPushButton* saveTicketsButton_;
    QPushButton* clearTicketsButton_;
    QPushButton* printCheckButton_;
    QLabel* ticketsMessage_;
    QLabel* checkLabel_;
    QProgressBar* checkProgress_;
    StringGrid* checkGrid_;
    QLabel* bestLabel_;
    StringGrid* bestGrid_;
};

}  // namespace analyzer
