/*
 * Builds the dialog around its four tabs and keeps them in step with the document behind a
 * HistoryNotifier. When the history is reloaded it copies the analysed history into a shared
 * snapshot, hands that to the check and filter tabs and starts their counts. When the game changes
 * it drops the snapshot and passes the new game on, leaving the counts to the next reload. While
 * the window is hidden a reload only sets stale_, and the next show catches up. The other public
 * methods forward to the tab that holds the data, and the context menu copies the grid under the
 * pointer.
 */
#include "analyzer/gui/ticketswindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyzer/gui/checktab.h"
#include "analyzer/gui/filterstab.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/generatetab.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/stringgrid.h"
#include "analyzer/gui/wheelstab.h"
#include "analyzer/stats/distributions.h"

namespace analyzer {

namespace {

constexpr QSize kClientSize{900, 640};

}  // namespace

// The notice label is made before the tabs because TakeSnapshot(), which a callback of the
// generate tab can set off, writes to it. The signals are connected last, so no reload reaches a
// half-built window.
TicketsWindow::TicketsWindow(const HistoryNotifier& history, QWidget* parent)
    : QDialog(parent),
      history_(history),
      game_(&history.GameOf()),
      folder_(QString::fromStdString(history.DataFolder().string())) {
    setObjectName(QStringLiteral("TForm_Tickets"));
    setWindowTitle(QStringLiteral("Tickets"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetDesignFont(this);
    resize(kClientSize);

    MakeNotice();
    MakeTabs();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noticeLabel_);
    layout->addWidget(tabs_, 1);
    MakeCopyMenu();
    ConnectDocument();
}

TicketsWindow::~TicketsWindow() = default;

// --- Its parts ------------------------------------------------------------------

void TicketsWindow::MakeNotice() {
    noticeLabel_ = new QLabel(this);
    noticeLabel_->setObjectName(QStringLiteral("Label_notice"));
    noticeLabel_->setWordWrap(true);
}

void TicketsWindow::MakeTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    checkTab_ = new CheckTab(*game_, folder_, tabs_);
    tabs_->addTab(checkTab_, QStringLiteral("Check"));
    filtersTab_ = new FiltersTab(*game_, folder_, tabs_);
    tabs_->addTab(filtersTab_, QStringLiteral("Filters"));
    // Each callback reads the window's state when it is called, so the tab gets the filters and
    // the game of that moment. The explicit return types pass on references; a deduced return type
    // would make copies.
    generateTab_ = new GenerateTab(*game_, folder_,
                                   {[this] {
                                        // There is no snapshot before the first reload and after a
                                        // game change, for example when Generate() is called on a
                                        // window that was never shown.
                                        if (!snapshot_) TakeSnapshot();
                                        return snapshot_;
                                    },
                                    [this]() -> const FilterSet& { return filtersTab_->Filters(); },
                                    [this]() -> const Game& { return filtersTab_->TicketGame(); }},
                                   tabs_);
    tabs_->addTab(generateTab_, QStringLiteral("Generate"));
    wheelsTab_ = new WheelsTab(game_->drawn, game_->highest, tabs_);
    tabs_->addTab(wheelsTab_, QStringLiteral("Wheels"));
    setTabOrder(tabs_, checkTab_);
}

void TicketsWindow::MakeCopyMenu() {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    copyAllAction_ = popupMenu_->addAction(QStringLiteral("Copy All"));
    copyAllAction_->setObjectName(QStringLiteral("CopyAll1"));
    connect(copyAllAction_, &QAction::triggered, this, &TicketsWindow::CopyAll1Click);
}

void TicketsWindow::ConnectDocument() {
    connect(&history_, &HistoryNotifier::reloaded, this, &TicketsWindow::Reload);
    connect(&history_, &HistoryNotifier::gameChanged, this, &TicketsWindow::GameChanged);
    // The check tab is offered each key first; the Esc handling runs only for a key it did not
    // take.
    InstallKeyPreview(this, [this](QKeyEvent* e) {
        return checkTab_->TakeKey(e) || ToggleMaximizedOnEsc(this, e);
    });
}

void TicketsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising. Placing
    // the window again then would undo the user's own move.
    if (event->spontaneous()) return;
    PlaceBesideMain(this, parentWidget());
    // Qt already counts the window as visible during this event, so Reload() does not put itself
    // off again.
    if (stale_) Reload();
}

// --- Following the document --------------------------------------------------

void TicketsWindow::TakeSnapshot() {
    // The copy is const and held by shared pointer, so a holder keeps one consistent history even
    // after a later reload replaces snapshot_.
    snapshot_ = std::make_shared<const History>(history_.Analysed());
    checkTab_->SetSnapshot(snapshot_);
    filtersTab_->SetSnapshot(snapshot_);
    // For 5 of 50 with 2 bonus numbers of 12 the total is 2,118,760 * 66 = 139,838,160. For 6 of
    // 49 with 1 bonus number from the 43 left it is 13,983,816 * 43 = 601,304,088.
    const Game& game = *game_;
    // A game with a second pool: its main numbers, then its bonus numbers,
    // of their own pool or of the n - k left.
    // (Both counts are below 2^64, the registry sees to it; so is their
    // product for every game whose main count is below 2^44, and a larger
    // one is told in long double.)
    const long double total =
        static_cast<long double>(stats::Choose(game.highest, game.drawn)) *
        (game.HasBonus()
             ? static_cast<long double>(stats::Choose(
                   game.BonusFromMainPool() ? game.highest - game.drawn : game.bonusHighest,
                   game.bonusDrawn))
             : 1.0L);
    // Both texts go into one arg() call, which replaces the markers in a single pass, so a
    // marker-like piece inside the game's text is not filled in by mistake.
    noticeLabel_->setText(
        QStringLiteral("<b>Every combination has the same chance.</b> In every draw of %1 each "
                       "of the %2 combinations is drawn with the same chance, 1 in %2, whatever "
                       "came before. A filter only chooses which combinations you play: it "
                       "changes no ticket's chance, and the exact odds below count how many "
                       "combinations it keeps, not how likely they are to win.")
            .arg(GameText(game), Whole(total)) +
        (game.kenoStyle && !game.HasBonus()
             ? QStringLiteral(" In keno a ticket has 1 to %1 spots: \"Check\" tells the chance of "
                              "each number of hits for the ticket chosen.")
                   .arg(common::kMaxSpots)
             : QString()));
}

void TicketsWindow::Reload() {
    // A hidden window waits for its next show: a reload costs it nothing.
    stale_ = !isVisible();
    if (stale_) return;
    // Must come before the two starts, which are to count from the new snapshot.
    TakeSnapshot();
    checkTab_->StartCheck();
    filtersTab_->StartCount();
}

void TicketsWindow::GameChanged() {
    // Renewed first, because every SetGame() below reads through it.
    game_ = &history_.GameOf();
    // Nothing is counted before the new game's draws are in (reloaded()).
    snapshot_.reset();
    filtersTab_->SetGame(*game_);
    checkTab_->SetGame(*game_);
    generateTab_->SetGame(*game_);
    wheelsTab_->SetGame(game_->drawn, game_->highest);
    // Stays true until Reload() runs on a visible window, so a hidden one catches up when it is
    // next shown.
    stale_ = true;
}

// --- What the tabs show and do -------------------------------------------------

const std::vector<Ticket>& TicketsWindow::Tickets() const {
    return checkTab_->Tickets();
}
void TicketsWindow::SetTicketLines(const std::vector<std::string>& lines) {
    checkTab_->SetTicketLines(lines);
}
bool TicketsWindow::OpenTickets(const QString& path) {
    return checkTab_->OpenTickets(path);
}
bool TicketsWindow::SaveTickets(const QString& path) {
    return checkTab_->SaveTickets(path);
}

const FilterSet& TicketsWindow::Filters() const {
    return filtersTab_->Filters();
}
void TicketsWindow::SetFilters(const FilterSet& set) {
    filtersTab_->SetFilters(set);
}
bool TicketsWindow::LoadFilters(const QString& path) {
    return filtersTab_->LoadFilters(path);
}
bool TicketsWindow::SaveFilters(const QString& path) {
    return filtersTab_->SaveFilters(path);
}
const std::optional<PassCount>& TicketsWindow::ShownCount() const {
    return filtersTab_->ShownCount();
}
const std::optional<BackTest>& TicketsWindow::ShownBackTest() const {
    return filtersTab_->ShownBackTest();
}

void TicketsWindow::Generate() {
    generateTab_->Generate();
}
const std::vector<Ticket>& TicketsWindow::Generated() const {
    return generateTab_->Generated();
}
bool TicketsWindow::SaveGenerated(const QString& path) {
    return generateTab_->SaveGenerated(path);
}

bool TicketsWindow::Counting() const {
    return checkTab_->Counting() || filtersTab_->Counting() || generateTab_->Counting();
}

// --- Copies ----------------------------------------------------------------------

void TicketsWindow::CopyAll1Click() {
    if (!menuGrid_) return;
    // This runs while the menu is still open in contextMenuEvent(), so menuGrid_ names the grid
    // found there. The second argument below is the index of the last row: 10 for a grid of 11
    // rows.
    const TextGrid shown = menuGrid_->ShownGrid();
    SetClipboardText(CopyAllText(shown, shown.RowCount() - 1));
}

void TicketsWindow::contextMenuEvent(QContextMenuEvent* event) {
    // "Copy All" copies the grid the menu was opened on.
    menuGrid_ = nullptr;
    std::vector<StringGrid*> grids = checkTab_->CopyGrids();
    for (StringGrid* grid : generateTab_->CopyGrids())
        grids.push_back(grid);
    for (StringGrid* grid : grids) {
        // Grids on tabs not in front are skipped by isVisible(), though their rectangles may cover
        // the same spot.
        if (grid->isVisible() && grid->rect().contains(grid->mapFromGlobal(event->globalPos())))
            menuGrid_ = grid;
    }
    if (!menuGrid_) return;
    popupMenu_->exec(event->globalPos());
}

}  // namespace analyzer
