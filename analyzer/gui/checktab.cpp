/*
 * Reads tickets typed, pasted or loaded into a grid, counts how many numbers they share with the
 * draws of a history, and lists the draws closest to the chosen ticket. Edits lead to
 * TicketsEdited, which parses the rows into tickets_ and calls StartCheck; that counts on
 * checkLane_ and queues ShowCheck back to the GUI thread. checkRun_ numbers the checks so that an
 * overtaken result is dropped, and filling_ marks changes made by the code itself, which must not
 * start a check for each cell. SetSnapshot only stores the history: counting waits for the next
 * StartCheck.
 */
#include "analyzer/gui/checktab.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analyzer/core/tables.h"
#include "analyzer/gui/flowlayout.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/printing.h"
#include "analyzer/gui/stringgrid.h"
#include "analyzer/gui/ticketsparts.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

// The draws that shared the most with a ticket listed at most.
constexpr size_t kBestDrawsShown = 1000;

// The grid the tickets are typed into: a ticket, the row numbers, the
// scroll bar; never narrower than its buttons above. On a small screen (or
// at a large scale factor) no more than two fifths of the screen's width,
// a long ticket a scroll away, so that the window fits.
int TicketsGridWidth(const Game& game) {
    // On a screen 1920 wide the room is 768, so a ticket of 300 gets 350. On one 600 wide the room
    // would be 240, and the floor of 250 wins. Without a screen the width is 250.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 2 / 5 : 0;
    return std::min(std::max(TicketWidth(game) + 50, 250), std::max(room, 250));
}

}  // namespace

CheckTab::CheckTab(const Game& game, TicketsFolder& folder, QWidget* parent)
    : QWidget(parent), game_(&game), folder_(folder) {
    setObjectName(QStringLiteral("TabSheet_check"));
    openButton_ = Button(QStringLiteral("Open..."), "Button_openTickets", this);
    saveTicketsButton_ = Button(QStringLiteral("Save..."), "Button_saveTickets", this);
    clearTicketsButton_ = Button(QStringLiteral("Clear"), "Button_clearTickets", this);
    checkLabel_ = new QLabel(this);
    checkLabel_->setObjectName(QStringLiteral("Label_check"));
    checkLabel_->setWordWrap(true);
    checkProgress_ = Progress("ProgressBar_check", this);
    ticketsGrid_ = new QTableWidget(1, 1, this);
    ticketsGrid_->setObjectName(QStringLiteral("StringGrid_tickets"));
    ticketsGrid_->setHorizontalHeaderLabels({QStringLiteral("Ticket")});
    ticketsGrid_->horizontalHeader()->setStretchLastSection(true);
    ticketsGrid_->setFixedWidth(TicketsGridWidth(*game_));
    ticketsGrid_->verticalHeader()->setDefaultSectionSize(kTicketsRowHeight);
    ticketsMessage_ = new QLabel(this);
    ticketsMessage_->setObjectName(QStringLiteral("Label_ticketsMessage"));
    ticketsMessage_->setWordWrap(true);
    ShowAsError(ticketsMessage_);
    ticketsMessage_->hide();
    ticketsGrid_->setToolTip(
        QStringLiteral("One ticket per row: the game's numbers, separated by spaces or commas; "
                       "Ctrl+V pastes lines into rows"));
    checkGrid_ = new StringGrid(Shared(TextGrid(1, 1, 60)), kTicketsRowHeight, this);
    checkGrid_->setObjectName(QStringLiteral("StringGrid_check"));
    checkGrid_->EnableSorting();
    bestLabel_ = new QLabel(this);
    bestLabel_->setObjectName(QStringLiteral("Label_best"));
    bestLabel_->setWordWrap(true);
    bestGrid_ = new StringGrid(Shared(TextGrid(4, 1, 60)), kTicketsRowHeight, this);
    bestGrid_->setObjectName(QStringLiteral("StringGrid_best"));
    auto* checkButtons = new FlowLayout;
    checkButtons->addWidget(openButton_);
    checkButtons->addWidget(saveTicketsButton_);
    checkButtons->addWidget(clearTicketsButton_);
    printCheckButton_ = Button(QStringLiteral("Print..."), "Button_printCheck", this);
    checkButtons->addWidget(printCheckButton_);
    checkButtons->addStretch();
    auto* results = new QVBoxLayout;
    results->addWidget(checkLabel_);
    results->addWidget(checkProgress_);
    results->addWidget(checkGrid_, 3);
    results->addWidget(bestLabel_);
    results->addWidget(bestGrid_, 2);
    auto* ticketsColumn = new QVBoxLayout;
    ticketsColumn->addWidget(ticketsGrid_, 1);
    ticketsColumn->addWidget(ticketsMessage_);
    auto* checkColumns = new QHBoxLayout;
    checkColumns->addLayout(ticketsColumn, 0);
    checkColumns->addLayout(results, 1);
    auto* checkLayout = new QVBoxLayout(this);
    checkLayout->addLayout(checkButtons);
    checkLayout->addLayout(checkColumns, 1);

    setTabOrder(openButton_, saveTicketsButton_);
    setTabOrder(saveTicketsButton_, clearTicketsButton_);
    setTabOrder(clearTicketsButton_, ticketsGrid_);
    setTabOrder(ticketsGrid_, checkGrid_);
    setTabOrder(checkGrid_, bestGrid_);

    connect(openButton_, &QPushButton::clicked, this, &CheckTab::OpenTicketsClick);
    connect(saveTicketsButton_, &QPushButton::clicked, this, &CheckTab::SaveTicketsClick);
    // No lines still leaves one empty row to type into, and the check that follows, if there is a
    // history, empties the results.
    connect(clearTicketsButton_, &QPushButton::clicked, this, [this] { SetTicketLines({}); });
    // itemChanged also fires when the code sets texts, colours or tool tips; without this test
    // TicketsEdited would call itself through its own marks.
    connect(ticketsGrid_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_) TicketsEdited();
    });
    // In a keno game the headline depends on the size of the chosen ticket, so it is written again
    // with the selection; in other games it is the same for all tickets.
    connect(checkGrid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (game_->kenoStyle) ShowHeadline();
        ShowBestDraws();
    });
    // Tickets printed one a line in large type, in the order shown.
    connect(printCheckButton_, &QPushButton::clicked, this, [this] {
        // The tickets and title are copied into the print function, so the pages show the grid as
        // it stood at the click, whatever happens to it later.
        const std::vector<PrintedTicket> tickets = TicketsOfGrid(checkGrid_->ShownGrid());
        const QString title =
            QStringLiteral("Tickets of %1: the draws that shared 0, 1, ... numbers")
                .arg(Q(std::string(game_->name)));
        PrintWithPreview(window(), QPageLayout::Portrait, [tickets, title](QPrinter& printer) {
            PrintTickets(printer, title, tickets);
        });
    });
    for (StringGrid* grid : {checkGrid_, bestGrid_})
        CopyColumnOnDoubleClick(grid);

    // Comes last, when the widgets it fills exist. There is no history yet, so StartCheck returns
    // without counting.
    SetTicketLines({});
}

CheckTab::~CheckTab() = default;

void CheckTab::SetGame(const Game& game) {
    game_ = &game;
    // The old history holds draws of the previous game, so it must not be used to count tickets of
    // the new one. Until SetSnapshot brings another, StartCheck stops early.
    snapshot_.reset();
    ticketsGrid_->setFixedWidth(TicketsGridWidth(*game_));
    // The rows are read again for the game (the next snapshot counts).
    filling_ = true;
    TicketsEdited();
    filling_ = false;
}

void CheckTab::SetSnapshot(std::shared_ptr<const History> snapshot) {
    snapshot_ = std::move(snapshot);
}

std::vector<StringGrid*> CheckTab::CopyGrids() const {
    return {checkGrid_, bestGrid_};
}

// Returns true when the key has been dealt with here, false to leave it to others.
bool CheckTab::TakeKey(QKeyEvent* e) {
    // On the grid itself, not in a cell being edited (its editor has the
    // focus then).
    if (e->matches(QKeySequence::Paste) && ticketsGrid_->hasFocus()) return PasteTickets();
    // Clearing a filled cell emits itemChanged, so the rows are read and a check is started for
    // one cell after another; the later run replaces the earlier. The key counts as handled even
    // when no cell was selected.
    if (e->key() == Qt::Key_Delete && ticketsGrid_->hasFocus()) {
        for (QTableWidgetItem* item : ticketsGrid_->selectedItems())
            item->setText({});
        return true;
    }
    return false;
}

// Replaces the whole contents of the grid: two lines give three rows, the last one empty.
void CheckTab::SetTicketLines(const std::vector<std::string>& lines) {
    // Held over the whole loop, so that a file of many tickets is read and checked once, by the
    // call at the end, and not once for each row.
    filling_ = true;
    ticketsGrid_->setRowCount(static_cast<int>(lines.size()) + 1);
    for (int row = 0; row < ticketsGrid_->rowCount(); ++row) {
        const QString text =
            row < static_cast<int>(lines.size()) ? Q(lines[static_cast<size_t>(row)]) : QString();
        ticketsGrid_->setItem(row, 0, new QTableWidgetItem(text));
    }
    filling_ = false;
    TicketsEdited();
}

// Parses the grid from the top into tickets_ and marks the rows that are no ticket. Since blank
// and refused rows are left out, the index of a ticket in tickets_ is not its row in the grid. A
// check starts only when the caller had not set filling_, which is how SetGame reads the rows
// without counting.
void CheckTab::TicketsEdited() {
    const bool wasFilling = filling_;
    filling_ = true;
    tickets_.clear();
    int bad = 0;
    // The tool tip for refused rows, built once before the loop. A game with bonus numbers is
    // tested first, then keno, where a ticket may have fewer numbers than a draw; other games need
    // exactly the drawn count.
    const QString shape =
        game_->HasBonus() ? QStringLiteral(
                                "Not a ticket: %1 different numbers of 1..%2, \"+\" and %3 "
                                "different bonus numbers of 1..%4")
                                .arg(game_->drawn)
                                .arg(game_->highest)
                                .arg(game_->bonusDrawn)
                                .arg(game_->BonusPoolHighest())
        : game_->kenoStyle
            ? QStringLiteral("Not a ticket: 1 to %1 different numbers (spots) of 1..%2, or %3")
                  .arg(common::kMaxSpots)
                  .arg(game_->highest)
                  .arg(game_->drawn)
            : QStringLiteral("Not a ticket: %1 different numbers of 1..%2")
                  .arg(game_->drawn)
                  .arg(game_->highest);
    for (int row = 0; row < ticketsGrid_->rowCount(); ++row) {
        QTableWidgetItem* item = ticketsGrid_->item(row, 0);
        // A row that was inserted without an item returns null here; it gets an empty item so that
        // it can be marked like the others.
        if (!item) {
            item = new QTableWidgetItem;
            ticketsGrid_->setItem(row, 0, item);
        }
        const std::string text = item->text().toStdString();
        Ticket ticket;
        // A line to skip is neither a ticket nor a mistake: it is not counted in bad and gets no
        // mark.
        const bool skipped = IsSkippedTicketLine(text);
        const bool correct = !skipped && ParseTicketLine(text, *game_, ticket);
        if (correct) tickets_.push_back(std::move(ticket));
        bad += !skipped && !correct ? 1 : 0;
        // Called for correct rows too, so that a row put right loses its mark, as it loses its
        // tool tip below.
        MarkRefused(item, !skipped && !correct);
        item->setToolTip(!skipped && !correct ? shape : QString());
    }
    // Always one empty row at the end to type into.
    QTableWidgetItem* last = ticketsGrid_->item(ticketsGrid_->rowCount() - 1, 0);
    // Typing into row 3 of 3 adds row 4; while the last row is empty nothing is added, so repeated
    // readings do not grow the grid.
    if (last && !last->text().isEmpty()) {
        ticketsGrid_->insertRow(ticketsGrid_->rowCount());
        ticketsGrid_->setItem(ticketsGrid_->rowCount() - 1, 0, new QTableWidgetItem);
    }
    // Put back to what it was rather than to false, because a caller that set it may not be
    // finished.
    filling_ = wasFilling;
    ticketsMessage_->setText(
        bad == 0 ? QString()
        : bad == 1
            ? QStringLiteral("1 row is no ticket of %1 (in red): left out.").arg(GameText(*game_))
            : QStringLiteral("%1 rows are no ticket of %2 (in red): left out.")
                  .arg(bad)
                  .arg(GameText(*game_)));
    ticketsMessage_->setVisible(bad > 0);
    if (!wasFilling) StartCheck();
}

void CheckTab::StartCheck() {
    // The number is taken before the early returns, so a result still on its way from an earlier
    // check is ignored even when no new check starts.
    const uint64_t run = ++checkRun_;
    if (!snapshot_) return;
    // With nothing to count, the running check is cancelled and an empty result is shown at once,
    // without going through the worker.
    if (tickets_.empty()) {
        checkLane_.Cancel();
        ShowCheck(run, {});
        return;
    }
    checkProgress_->setValue(0);
    checkProgress_->show();
    // The worker gets its own share of the history and its own copy of the tickets, so edits or
    // another snapshot on the GUI thread cannot change what it is reading.
    const std::shared_ptr<const History> snapshot = snapshot_;
    const std::vector<Ticket> tickets = tickets_;
    checkLane_.Start([this, run, snapshot, tickets](const std::atomic<bool>& cancel) {
        std::vector<TicketCheck> checks = CheckTickets(*snapshot, tickets, &cancel);
        // A cancelled count may be incomplete, so it is not passed on.
        if (cancel) return;
        // Widgets may be touched only on the GUI thread; the queued call runs ShowCheck there,
        // with the run number it started under.
        QMetaObject::invokeMethod(
            this, [this, run, checks = std::move(checks)] { ShowCheck(run, checks); },
            Qt::QueuedConnection);
    });
}

// Puts the finished counts into the grid, one row a ticket, and then brings the headline and the
// list of best draws up to date.
void CheckTab::ShowCheck(uint64_t run, std::vector<TicketCheck> checks) {
    // A newer check has begun since this one: its tickets may differ, and the progress bar now
    // belongs to it.
    if (run != checkRun_) return;
    checkProgress_->hide();
    checks_ = std::move(checks);
    const int draws = snapshot_ ? snapshot_->DrawCount() : 0;
    if (game_->HasBonus()) {
        ShowPairsCheck(draws);
        return;
    }
    // The largest ticket: k, or the most spots of a keno game's tickets.
    int k = game_->drawn;
    if (game_->kenoStyle && !tickets_.empty()) {
        k = 0;
        for (const Ticket& t : tickets_)
            k = std::max(k, static_cast<int>(t.numbers.size()));
    }
    // Ticket, then the draws sharing 0..k numbers, then the most shared.
    TextGrid grid(k + 3, static_cast<int>(checks_.size()) + 1, 45);
    grid.SetCell(0, 0, "Ticket");
    grid.SetColWidth(0, TicketWidth(*game_));
    for (int j = 0; j <= k; ++j)
        grid.SetCell(j + 1, 0, std::to_string(j));
    grid.SetCell(k + 2, 0, "Most");
    // checks_[i] holds the counts of tickets_[i]; the loop ends at the shorter list.
    for (size_t i = 0; i < checks_.size() && i < tickets_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, tickets_[i].Text());
        // Writes only the counts the ticket has, so a smaller keno ticket leaves the columns
        // further right empty.
        for (size_t j = 0; j < checks_[i].shared.size(); ++j)
            grid.SetCell(static_cast<int>(j) + 1, row, std::to_string(checks_[i].shared[j]));
        grid.SetCell(k + 2, row, std::to_string(checks_[i].most));
    }
    checkGrid_->SetGrid(Shared(std::move(grid)));
    // The draws of the first ticket until another is chosen.
    if (!checkGrid_->currentIndex().isValid() && !checks_.empty())
        checkGrid_->setCurrentIndex(checkGrid_->model()->index(0, 0));
    // Called even when the selection did not move, since a chosen row that stays chosen may now
    // hold other counts.
    ShowHeadline();
    ShowBestDraws();
}

// Writes the text above the results: what the columns mean and what fair draws would give. Without
// results it tells the user how to enter tickets.
void CheckTab::ShowHeadline() {
    if (game_->HasBonus()) return;  // ShowPairsCheck's
    if (checks_.empty()) {
        checkLabel_->setText(
            QStringLiteral("Type or paste tickets into the grid, or open a "
                           "tickets file."));
        return;
    }
    const int draws = snapshot_ ? snapshot_->DrawCount() : 0;
    const std::string separator = snapshot_ ? snapshot_->DecimalSeparator() : ".";
    // FixedTwo writes a point, which is replaced by the history's own separator: 3.25 becomes 3,25
    // where that is a comma. The text must contain a point, as replace needs a valid position.
    const auto fixedTwo = [&](double value) {
        std::string text = FixedTwo(value);
        text.replace(text.find('.'), 1, separator);
        return Q(text);
    };
    if (!game_->kenoStyle) {
        QStringList expected;
        const std::vector<double> fair = ExpectedShared(*game_, draws);
        for (size_t j = 0; j < fair.size(); ++j)
            expected << QStringLiteral("%1: %2").arg(j).arg(fixedTwo(fair[j]));
        checkLabel_->setText(QStringLiteral("The draws sharing 0 to %1 numbers with each ticket, "
                                            "in %2 draws. Fair draws would give each ticket: %3.")
                                 .arg(game_->drawn)
                                 .arg(draws)
                                 .arg(expected.join(QStringLiteral(", "))));
        return;
    }
    // Keno: the size of the ticket chosen (the first until one is), its
    // expected draws and the chance of each hit count in one draw.
    // (The grid sorts: the ticket is read off the row shown.)
    const QModelIndex current = checkGrid_->currentIndex();
    // front() is there to read, because checks_ is not empty at this point and comes from a check
    // of tickets_.
    Ticket ticket = tickets_.front();
    if (current.isValid()) {
        ParseTicketLine(
            checkGrid_->model()->index(current.row(), 0).data().toString().toStdString(), *game_,
            ticket);
    }
    const int s = static_cast<int>(ticket.numbers.size());
    QStringList expected;
    QStringList chances;
    const std::vector<double> fair = ExpectedShared(*game_, draws, s);
    // The expected number of draws out of a single draw is the chance itself, so the same function
    // serves for both lists.
    const std::vector<double> chance = ExpectedShared(*game_, 1, s);
    for (int j = 0; j <= s; ++j) {
        expected << QStringLiteral("%1: %2").arg(j).arg(fixedTwo(fair[static_cast<size_t>(j)]));
        // A chance of 0.25 is shown as 1 in 4.00, and one of 0.004 as 1 in 250: from 100 on the
        // decimals are dropped and the system's number format is used.
        const double odds = 1.0 / chance[static_cast<size_t>(j)];
        chances << QStringLiteral("%1: 1 in %2")
                       .arg(j)
                       .arg(odds >= 100 ? QLocale::system().toString(odds, 'f', 0)
                                        : fixedTwo(odds));
    }
    checkLabel_->setText(
        QStringLiteral("The draws sharing 0 to s of the s spots of each ticket, in %1 draws. "
                       "A ticket of %2 spots, in one fair draw, hits %3. Fair draws would give "
                       "it: %4.")
            .arg(draws)
            .arg(s)
            .arg(chances.join(QStringLiteral(", ")), expected.join(QStringLiteral(", "))));
}

// The counterpart of the second half of ShowCheck for games with bonus numbers, where a count
// belongs to a pair of matches. It writes its own headline, which does not depend on the chosen
// ticket.
void CheckTab::ShowPairsCheck(int draws) {
    // Ticket, then the draws by (main numbers shared, bonus numbers shared),
    // then the most main numbers shared.
    const int k = game_->drawn;
    const int j = game_->bonusDrawn;
    // With 5 main and 2 bonus numbers there are 6 * 3 = 18 pairs and 20 columns. The pair 3+1 has
    // index 3 * 3 + 1 = 10 and stands in column 11, after the ticket's column.
    const int pairs = (k + 1) * (j + 1);
    TextGrid grid(pairs + 2, static_cast<int>(checks_.size()) + 1, 36);
    grid.SetCell(0, 0, "Ticket");
    grid.SetColWidth(0, TicketWidth(*game_));
    for (int a = 0; a <= k; ++a)
        for (int b = 0; b <= j; ++b)
            grid.SetCell(a * (j + 1) + b + 1, 0, PairName(a, b));
    grid.SetCell(pairs + 1, 0, "Most");
    for (size_t i = 0; i < checks_.size() && i < tickets_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, tickets_[i].Text());
        // The counts come in the same order as the headers, main matches first and bonus matches
        // within them, so the index needs only the shift by one column.
        for (size_t p = 0; p < checks_[i].pairs.size(); ++p)
            grid.SetCell(static_cast<int>(p) + 1, row, std::to_string(checks_[i].pairs[p]));
        grid.SetCell(pairs + 1, row, std::to_string(checks_[i].most));
    }
    checkGrid_->SetGrid(Shared(std::move(grid)));
    QStringList expected;
    const std::string separator = snapshot_ ? snapshot_->DecimalSeparator() : ".";
    const std::vector<double> fair = ExpectedPairs(*game_, draws);
    for (int a = 0; a <= k; ++a) {
        for (int b = 0; b <= j; ++b) {
            // Reads the expected values by the same index as the headers; a change to one order
            // must be made in the other.
            std::string value = FixedTwo(fair[static_cast<size_t>(a * (j + 1) + b)]);
            value.replace(value.find('.'), 1, separator);
            expected << QStringLiteral("%1: %2").arg(Q(PairName(a, b)), Q(value));
        }
    }
    QString text = QStringLiteral(
                       "The draws sharing a main numbers and b bonus numbers (a+b) with each "
                       "ticket, in %1 draws. Fair draws would give each ticket: %2.")
                       .arg(draws)
                       .arg(expected.join(QStringLiteral(", ")));
    // Without tickets the hint replaces the expected values, which would refer to nothing in the
    // grid.
    if (checks_.empty())
        text = QStringLiteral(
            "Type or paste tickets into the grid, or open a "
            "tickets file.");
    checkLabel_->setText(text);
    if (!checkGrid_->currentIndex().isValid() && !checks_.empty())
        checkGrid_->setCurrentIndex(checkGrid_->model()->index(0, 0));
    ShowBestDraws();
}

// Lists the draws for the ticket in the current row. The grid can be sorted, so its row number is
// no index into checks_; the ticket is parsed again from the row's text and counted afresh, here
// on the GUI thread. With no history, no row chosen or a text that does not parse, only the header
// and the hint are shown.
void CheckTab::ShowBestDraws() {
    TextGrid grid(4, 1, 60);
    grid.SetCell(0, 0, "\u2116");
    grid.SetCell(1, 0, "Date of draw");
    grid.SetCell(2, 0, "Numbers");
    grid.SetCell(3, 0, "Shared");
    grid.SetColWidth(0, 50);
    grid.SetColWidth(1, 80);
    grid.SetColWidth(2, TicketWidth(*game_));
    bestLabel_->setText(
        QStringLiteral("Select a ticket to see the draws that shared the most "
                       "numbers with it."));
    const QModelIndex current = checkGrid_->currentIndex();
    Ticket ticket;
    if (snapshot_ && current.isValid() &&
        ParseTicketLine(
            checkGrid_->model()->index(current.row(), 0).data().toString().toStdString(), *game_,
            ticket)) {
        const TicketCheck check = CheckTicket(*snapshot_, ticket);
        // Asks for the draws that reach the ticket's own maximum, so the last column has the same
        // number in all rows.
        const std::vector<int> found =
            DrawsSharing(*snapshot_, ticket, check.most, kBestDrawsShown);
        grid.SetRowCount(static_cast<int>(found.size()) + 1);
        for (size_t i = 0; i < found.size(); ++i) {
            const int slot = found[i];
            const int row = static_cast<int>(i) + 1;
            grid.SetCell(0, row, snapshot_->DrawNumber(slot));
            grid.SetCell(1, row, snapshot_->Date(slot));
            // The numbers are sorted in a copy, so the history's draw keeps its order while the
            // list shows them ascending.
            std::vector<uint8_t> numbers(snapshot_->Draws()[slot].begin(),
                                         snapshot_->Draws()[slot].end());
            std::sort(numbers.begin(), numbers.end());
            std::vector<uint8_t> bonus(snapshot_->Draws().Bonus(slot).begin(),
                                       snapshot_->Draws().Bonus(slot).end());
            std::sort(bonus.begin(), bonus.end());
            grid.SetCell(2, row, Ticket{numbers, bonus}.Text());
            grid.SetCell(3, row, std::to_string(check.most));
        }
        // The full count of draws at the maximum, not cut off like the list: with counts 40, 30,
        // 8, 2 for 0 to 3 shared numbers, most is 3 and the total 2. If the total is 1500, the
        // label gives it and adds that the newest 1000 are shown.
        const int total = check.shared.empty() ? 0 : check.shared[static_cast<size_t>(check.most)];
        bestLabel_->setText(
            QStringLiteral(
                "The draws that shared the most numbers (%1) with %2, newest first: %3%4.")
                .arg(check.most)
                .arg(Q(ticket.Text()))
                .arg(total)
                .arg(static_cast<size_t>(total) > kBestDrawsShown
                         ? QStringLiteral(" (the newest %1 shown)").arg(kBestDrawsShown)
                         : QString()));
    }
    bestGrid_->SetGrid(Shared(std::move(grid)));
}

// Writes the clipboard's lines downwards from the current row, over what is there, and adds rows
// at the end as needed. Blank lines are dropped, so they clear no row. It returns true even for an
// empty clipboard, so the key is still taken.
bool CheckTab::PasteTickets() {
    const QStringList lines = QApplication::clipboard()->text().split(
        QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return true;
    // currentRow is -1 when no cell is current; the paste then starts at the top.
    int row = std::max(0, ticketsGrid_->currentRow());
    filling_ = true;
    for (const QString& line : lines) {
        if (row >= ticketsGrid_->rowCount()) ticketsGrid_->insertRow(row);
        ticketsGrid_->setItem(row++, 0, new QTableWidgetItem(line));
    }
    filling_ = false;
    TicketsEdited();
    return true;
}

// Fills the grid from a file and returns false only when it cannot be read, in which case the grid
// keeps its tickets.
bool CheckTab::OpenTickets(const QString& path) {
    const std::optional<std::string> bytes = common::ReadFileBytes(path.toStdString());
    if (!bytes) {
        ShowMessage(window(), Q(FileNotFoundMessage(path.toStdString())));
        return false;
    }
    std::vector<std::string> lines;
    common::ForEachLine(common::SkipUtf8Bom(*bytes), [&](std::string_view line) {
        // Only lines to skip are left out. A line that is no ticket is kept, so that it appears in
        // the grid marked as refused and can be corrected there.
        if (!IsSkippedTicketLine(line)) lines.emplace_back(common::TrimControlAndSpace(line));
    });
    SetTicketLines(lines);
    // The same bytes are read a second time for the message alone; the tickets themselves come
    // from the grid. The message appears after the grid is filled, and the file still counts as
    // opened.
    const TicketsFile file = ReadTickets(*bytes, *game_);
    if (!file.message.empty()) ShowMessage(window(), Q(file.message));
    return true;
}

// Saves tickets_, the rows that were parsed, and not the grid's text: refused rows do not reach
// the file.
bool CheckTab::SaveTickets(const QString& path) {
    if (common::SaveFileAtomically(path.toStdString(), TicketsText(tickets_))) return true;
    ShowMessage(window(), Q(StateFileNotWrittenMessage(path.toStdString())));
    return false;
}

void CheckTab::OpenTicketsClick() {
    const QString path = folder_.AskFile(window(), TicketsFolder::Dialog::Open,
                                         QStringLiteral("Open tickets"), kTicketsFilter);
    // An empty path means no file was chosen, and the grid stays as it is.
    if (!path.isEmpty()) OpenTickets(path);
}

void CheckTab::SaveTicketsClick() {
    const QString path =
        folder_.AskFile(window(), TicketsFolder::Dialog::Save, QStringLiteral("Save tickets"),
                        kTicketsFilter, QStringLiteral("tickets.txt"));
    if (!path.isEmpty()) SaveTickets(path);
}

}  // namespace analyzer
