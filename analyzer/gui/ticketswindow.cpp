#include "analyzer/gui/ticketswindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <chrono>
#include <random>

#include "analyzer/core/tables.h"
#include "analyzer/gui/flowlayout.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/printing.h"
#include "analyzer/gui/stringgrid.h"
#include "analyzer/gui/wheelstab.h"
#include "analyzer/stats/distributions.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

constexpr QSize kClientSize{900, 640};
constexpr int kRowHeight = 20;
// The draws that shared the most with a ticket listed at most.
constexpr size_t kBestDrawsShown = 1000;
// Progress is told at most this often.
constexpr auto kProgressStep = std::chrono::milliseconds(50);

// Columns of the "Filters" grid.
enum FilterColumn { kName, kLow, kHigh, kValues, kFail, kAlone, kFilterColumns };

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString Whole(uint64_t value) {
    return QLocale::system().toString(static_cast<qulonglong>(value));
}

// A count of combinations: whole below 2^64, else in powers of ten.
QString Whole(long double value) {
    if (value < 18446744073709551615.0L) return Whole(static_cast<uint64_t>(value + 0.5L));
    return QLocale::system().toString(static_cast<double>(value), 'g', 6);
}

QString GameText(const Game& game) {
    return QString::fromUtf8(game.name.data(), static_cast<int>(game.name.size()));
}

std::shared_ptr<const TextGrid> Shared(TextGrid grid) {
    return std::make_shared<const TextGrid>(std::move(grid));
}

// A column of tickets: as wide as a ticket of the game in the design font
// (two digits and a space a number, and the "+" before bonus numbers) and a
// margin.
int TicketWidth(const Game& game) {
    return 17 * (game.drawn + game.bonusDrawn) + (game.HasBonus() ? 12 : 0) + 20;
}

// A cell in the error colour of its grid while refused, else in the
// palette's own text colour (no colour of its own: an invalid colour would
// paint black, unreadable on a dark palette).
void MarkRefused(QTableWidgetItem* item, bool refused) {
    if (refused) {
        const QTableWidget* grid = item->tableWidget();
        item->setForeground(ErrorColour(grid ? grid->palette().color(QPalette::Base) : Qt::white));
    } else {
        item->setData(Qt::ForegroundRole, QVariant());
    }
}

// The grid the tickets are typed into: a ticket, the row numbers, the
// scroll bar; never narrower than its buttons above. On a small screen (or
// at a large scale factor) no more than two fifths of the screen's width,
// a long ticket a scroll away, so that the window fits.
int TicketsGridWidth(const Game& game) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 2 / 5 : 0;
    return std::min(std::max(TicketWidth(game) + 50, 250), std::max(room, 250));
}

// The "Generate" tab's grid: a ticket per row.
TextGrid GeneratedGrid(const std::vector<Ticket>& tickets, int width) {
    TextGrid grid(1, static_cast<int>(tickets.size()) + 1, width);
    grid.SetCell(0, 0, "Ticket");
    for (size_t i = 0; i < tickets.size(); ++i)
        grid.SetCell(0, static_cast<int>(i) + 1, tickets[i].Text());
    return grid;
}

// Reports progress from a counting thread to the window, at most every
// kProgressStep.
std::function<void(double)> ProgressTo(QObject* window, std::function<void(double)> show) {
    auto last = std::make_shared<std::chrono::steady_clock::time_point>();
    return [window, show = std::move(show), last](double done) {
        const auto now = std::chrono::steady_clock::now();
        if (now - *last < kProgressStep) return;
        *last = now;
        QMetaObject::invokeMethod(
            window, [show, done] { show(done); }, Qt::QueuedConnection);
    };
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Return in the grids and boxes opens no dialog.
    button->setAutoDefault(false);
    return button;
}

QProgressBar* Progress(const char* name, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setMaximumHeight(12);
    bar->hide();
    return bar;
}

}  // namespace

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
    if (folder_.isEmpty()) folder_ = QDir::homePath();

    noticeLabel_ = new QLabel(this);
    noticeLabel_->setObjectName(QStringLiteral("Label_notice"));
    noticeLabel_->setWordWrap(true);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));

    // "Check"
    auto* checkPage = new QWidget(tabs_);
    checkPage->setObjectName(QStringLiteral("TabSheet_check"));
    openButton_ = Button(QStringLiteral("Open..."), "Button_openTickets", checkPage);
    saveTicketsButton_ = Button(QStringLiteral("Save..."), "Button_saveTickets", checkPage);
    clearTicketsButton_ = Button(QStringLiteral("Clear"), "Button_clearTickets", checkPage);
    checkLabel_ = new QLabel(checkPage);
    checkLabel_->setObjectName(QStringLiteral("Label_check"));
    checkLabel_->setWordWrap(true);
    checkProgress_ = Progress("ProgressBar_check", checkPage);
    ticketsGrid_ = new QTableWidget(1, 1, checkPage);
    ticketsGrid_->setObjectName(QStringLiteral("StringGrid_tickets"));
    ticketsGrid_->setHorizontalHeaderLabels({QStringLiteral("Ticket")});
    ticketsGrid_->horizontalHeader()->setStretchLastSection(true);
    ticketsGrid_->setFixedWidth(TicketsGridWidth(*game_));
    ticketsGrid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ticketsMessage_ = new QLabel(checkPage);
    ticketsMessage_->setObjectName(QStringLiteral("Label_ticketsMessage"));
    ticketsMessage_->setWordWrap(true);
    ShowAsError(ticketsMessage_);
    ticketsMessage_->hide();
    ticketsGrid_->setToolTip(
        QStringLiteral("One ticket per row: the game's numbers, separated by spaces or commas; "
                       "Ctrl+V pastes lines into rows"));
    checkGrid_ = new StringGrid(Shared(TextGrid(1, 1, 60)), kRowHeight, checkPage);
    checkGrid_->setObjectName(QStringLiteral("StringGrid_check"));
    checkGrid_->EnableSorting();
    bestLabel_ = new QLabel(checkPage);
    bestLabel_->setObjectName(QStringLiteral("Label_best"));
    bestLabel_->setWordWrap(true);
    bestGrid_ = new StringGrid(Shared(TextGrid(4, 1, 60)), kRowHeight, checkPage);
    bestGrid_->setObjectName(QStringLiteral("StringGrid_best"));
    auto* checkButtons = new FlowLayout;
    checkButtons->addWidget(openButton_);
    checkButtons->addWidget(saveTicketsButton_);
    checkButtons->addWidget(clearTicketsButton_);
    auto* printCheckButton = Button(QStringLiteral("Print..."), "Button_printCheck", checkPage);
    checkButtons->addWidget(printCheckButton);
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
    auto* checkLayout = new QVBoxLayout(checkPage);
    checkLayout->addLayout(checkButtons);
    checkLayout->addLayout(checkColumns, 1);
    tabs_->addTab(checkPage, QStringLiteral("Check"));

    // "Filters"
    auto* filtersPage = new QWidget(tabs_);
    filtersPage->setObjectName(QStringLiteral("TabSheet_filters"));
    loadFiltersButton_ = Button(QStringLiteral("Load..."), "Button_loadFilters", filtersPage);
    saveFiltersButton_ = Button(QStringLiteral("Save..."), "Button_saveFilters", filtersPage);
    clearFiltersButton_ = Button(QStringLiteral("Clear"), "Button_clearFilters", filtersPage);
    auto* filtersHelp = new QLabel(
        QStringLiteral("A range keeps the combinations whose measure lies between Low and High "
                       "(both included; an empty box is open on that side). It changes which "
                       "combinations you would play, never the chance of any of them."),
        filtersPage);
    filtersHelp->setWordWrap(true);
    filtersGrid_ = new QTableWidget(0, kFilterColumns, filtersPage);
    filtersGrid_->setObjectName(QStringLiteral("StringGrid_filters"));
    filtersGrid_->setHorizontalHeaderLabels({QStringLiteral("Measure"), QStringLiteral("Low"),
                                             QStringLiteral("High"), QStringLiteral("Values"),
                                             QStringLiteral("Past draws failing"),
                                             QStringLiteral("Rejected by it alone")});
    filtersGrid_->verticalHeader()->hide();
    filtersGrid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    filtersGrid_->horizontalHeader()->setStretchLastSection(true);
    const int filterWidths[] = {130, 70, 70, 90, 120};
    for (int c = 0; c < kAlone; ++c)
        filtersGrid_->setColumnWidth(c, filterWidths[c]);
    oddsLabel_ = new QLabel(filtersPage);
    oddsLabel_->setObjectName(QStringLiteral("Label_odds"));
    oddsLabel_->setWordWrap(true);
    oddsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    backTestLabel_ = new QLabel(filtersPage);
    backTestLabel_->setObjectName(QStringLiteral("Label_backTest"));
    backTestLabel_->setWordWrap(true);
    backTestLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    filterMessage_ = new QLabel(filtersPage);
    filterMessage_->setObjectName(QStringLiteral("Label_filterMessage"));
    filterMessage_->setWordWrap(true);
    ShowAsError(filterMessage_);
    countProgress_ = Progress("ProgressBar_count", filtersPage);
    auto* filterButtons = new QHBoxLayout;
    filterButtons->addWidget(loadFiltersButton_);
    filterButtons->addWidget(saveFiltersButton_);
    filterButtons->addWidget(clearFiltersButton_);
    filterButtons->addStretch();
    auto* filtersLayout = new QVBoxLayout(filtersPage);
    filtersLayout->addLayout(filterButtons);
    filtersLayout->addWidget(filtersHelp);
    filtersLayout->addWidget(filtersGrid_, 1);
    filtersLayout->addWidget(filterMessage_);
    filtersLayout->addWidget(oddsLabel_);
    filtersLayout->addWidget(countProgress_);
    filtersLayout->addWidget(backTestLabel_);
    tabs_->addTab(filtersPage, QStringLiteral("Filters"));

    // "Generate"
    auto* generatePage = new QWidget(tabs_);
    generatePage->setObjectName(QStringLiteral("TabSheet_generate"));
    auto* countLabel = new QLabel(QStringLiteral("Tickets:"), generatePage);
    countSpin_ = new QSpinBox(generatePage);
    countSpin_->setObjectName(QStringLiteral("SpinEdit_count"));
    countSpin_->setRange(1, static_cast<int>(kMaxGenerated));
    countSpin_->setValue(10);
    countLabel->setBuddy(countSpin_);
    auto* seedLabel = new QLabel(QStringLiteral("Seed:"), generatePage);
    seedEdit_ = new QLineEdit(generatePage);
    seedEdit_->setObjectName(QStringLiteral("Edit_seed"));
    seedEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), this));
    seedEdit_->setFixedWidth(150);
    seedEdit_->setToolTip(
        QStringLiteral("The same seed, filter set and game give the same tickets"));
    seedLabel->setBuddy(seedEdit_);
    newSeedButton_ = Button(QStringLiteral("New seed"), "Button_newSeed", generatePage);
    generateButton_ = Button(QStringLiteral("Generate"), "Button_generate", generatePage);
    saveGeneratedButton_ = Button(QStringLiteral("Save..."), "Button_saveGenerated", generatePage);
    generateLabel_ = new QLabel(generatePage);
    generateLabel_->setObjectName(QStringLiteral("Label_generate"));
    generateLabel_->setWordWrap(true);
    generateProgress_ = Progress("ProgressBar_generate", generatePage);
    generatedGrid_ =
        new StringGrid(Shared(GeneratedGrid({}, TicketWidth(*game_))), kRowHeight, generatePage);
    generatedGrid_->setObjectName(QStringLiteral("StringGrid_generated"));
    // One line, or two in a narrow window: each box with its label.
    auto* generateRow = new FlowLayout;
    generateRow->setSpacing(12);
    const auto together = [](std::initializer_list<QWidget*> widgets) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : widgets)
            row->addWidget(w);
        return row;
    };
    auto* printGeneratedButton =
        Button(QStringLiteral("Print..."), "Button_printGenerated", generatePage);
    generateRow->addLayout(together({countLabel, countSpin_}));
    generateRow->addLayout(together({seedLabel, seedEdit_, newSeedButton_}));
    generateRow->addLayout(together({generateButton_, saveGeneratedButton_, printGeneratedButton}));
    auto* generateLayout = new QVBoxLayout(generatePage);
    generateLayout->addLayout(generateRow);
    generateLayout->addWidget(generateLabel_);
    generateLayout->addWidget(generateProgress_);
    generateLayout->addWidget(generatedGrid_, 1);
    tabs_->addTab(generatePage, QStringLiteral("Generate"));
    wheelsTab_ = new WheelsTab(game_->drawn, game_->highest, tabs_);
    tabs_->addTab(wheelsTab_, QStringLiteral("Wheels"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noticeLabel_);
    layout->addWidget(tabs_, 1);

    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    copyAllAction_ = popupMenu_->addAction(QStringLiteral("Copy All"));
    copyAllAction_->setObjectName(QStringLiteral("CopyAll1"));

    setTabOrder(tabs_, openButton_);
    setTabOrder(openButton_, saveTicketsButton_);
    setTabOrder(saveTicketsButton_, clearTicketsButton_);
    setTabOrder(clearTicketsButton_, ticketsGrid_);
    setTabOrder(ticketsGrid_, checkGrid_);
    setTabOrder(checkGrid_, bestGrid_);
    setTabOrder(loadFiltersButton_, saveFiltersButton_);
    setTabOrder(saveFiltersButton_, clearFiltersButton_);
    setTabOrder(clearFiltersButton_, filtersGrid_);
    setTabOrder(countSpin_, seedEdit_);
    setTabOrder(seedEdit_, newSeedButton_);
    setTabOrder(newSeedButton_, generateButton_);
    setTabOrder(generateButton_, saveGeneratedButton_);
    setTabOrder(saveGeneratedButton_, generatedGrid_);

    connect(openButton_, &QPushButton::clicked, this, &TicketsWindow::OpenTicketsClick);
    connect(saveTicketsButton_, &QPushButton::clicked, this, &TicketsWindow::SaveTicketsClick);
    connect(clearTicketsButton_, &QPushButton::clicked, this, [this] { SetTicketLines({}); });
    connect(ticketsGrid_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_) TicketsEdited();
    });
    connect(checkGrid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TicketsWindow::ShowBestDraws);
    connect(loadFiltersButton_, &QPushButton::clicked, this, &TicketsWindow::LoadFiltersClick);
    connect(saveFiltersButton_, &QPushButton::clicked, this, &TicketsWindow::SaveFiltersClick);
    connect(clearFiltersButton_, &QPushButton::clicked, this, [this] { SetFilters({}); });
    connect(filtersGrid_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_) FiltersEdited();
    });
    connect(newSeedButton_, &QPushButton::clicked, this, &TicketsWindow::NewSeed);
    connect(generateButton_, &QPushButton::clicked, this, &TicketsWindow::Generate);
    connect(saveGeneratedButton_, &QPushButton::clicked, this, &TicketsWindow::SaveGeneratedClick);
    // Tickets printed one a line in large type, in the order shown.
    const auto printTickets = [this](StringGrid* grid, QString title) {
        const std::vector<PrintedTicket> tickets = TicketsOfGrid(grid->ShownGrid());
        PrintWithPreview(this, QPageLayout::Portrait, [tickets, title](QPrinter& printer) {
            PrintTickets(printer, title, tickets);
        });
    };
    connect(printCheckButton, &QPushButton::clicked, this, [this, printTickets] {
        printTickets(checkGrid_,
                     QStringLiteral("Tickets of %1: the draws that shared 0, 1, ... numbers")
                         .arg(Q(std::string(game_->name))));
    });
    connect(printGeneratedButton, &QPushButton::clicked, this, [this, printTickets] {
        printTickets(generatedGrid_,
                     QStringLiteral("Tickets of %1").arg(Q(std::string(game_->name))));
    });
    for (StringGrid* grid : {checkGrid_, bestGrid_, generatedGrid_})
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid] { GridDblClick(grid); });
    connect(copyAllAction_, &QAction::triggered, this, &TicketsWindow::CopyAll1Click);
    connect(&history_, &HistoryNotifier::reloaded, this, &TicketsWindow::Reload);
    connect(&history_, &HistoryNotifier::gameChanged, this, &TicketsWindow::GameChanged);
    InstallKeyPreview(this, [this](QKeyEvent* e) {
        // On the grid itself, not in a cell being edited (its editor has the
        // focus then).
        if (e->matches(QKeySequence::Paste) && ticketsGrid_->hasFocus()) return PasteTickets();
        if (e->key() == Qt::Key_Delete && ticketsGrid_->hasFocus()) {
            for (QTableWidgetItem* item : ticketsGrid_->selectedItems())
                item->setText({});
            return true;
        }
        return ToggleMaximizedOnEsc(this, e);
    });

    NewSeed();
    ShowGenerateHint();
    FillFilterRows({});
    SetTicketLines({});
}

TicketsWindow::~TicketsWindow() = default;

void TicketsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    PlaceBesideMain(this, parentWidget());
    if (stale_) Reload();
}

// --- Following the document --------------------------------------------------

void TicketsWindow::TakeSnapshot() {
    snapshot_ = std::make_shared<const History>(history_.Analysed());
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
    noticeLabel_->setText(
        QStringLiteral("<b>Every combination has the same chance.</b> In every draw of %1 each "
                       "of the %2 combinations is drawn with the same chance, 1 in %2, whatever "
                       "came before. A filter only chooses which combinations you play: it "
                       "changes no ticket's chance, and the exact odds below count how many "
                       "combinations it keeps, not how likely they are to win.")
            .arg(GameText(game), Whole(total)));
}

void TicketsWindow::Reload() {
    // A hidden window waits for its next show: a reload costs it nothing.
    stale_ = !isVisible();
    if (stale_) return;
    TakeSnapshot();
    StartCheck();
    StartCount();
}

void TicketsWindow::GameChanged() {
    gameFilters_[game_] = filters_;
    game_ = &history_.GameOf();
    // Nothing is counted before the new game's draws are in (reloaded()).
    snapshot_.reset();
    FillFilterRows(gameFilters_[game_]);
    ticketsGrid_->setFixedWidth(TicketsGridWidth(*game_));
    generated_.clear();
    generatedGrid_->SetGrid(Shared(GeneratedGrid({}, TicketWidth(*game_))));
    ShowGenerateHint();
    wheelsTab_->SetGame(game_->drawn, game_->highest);
    // The rows are read again for the game (reloaded() follows and counts).
    filling_ = true;
    TicketsEdited();
    filling_ = false;
    stale_ = true;
}

// --- "Check" --------------------------------------------------------------------

void TicketsWindow::SetTicketLines(const std::vector<std::string>& lines) {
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

void TicketsWindow::TicketsEdited() {
    const bool wasFilling = filling_;
    filling_ = true;
    tickets_.clear();
    int bad = 0;
    const QString shape = !game_->HasBonus()
                              ? QStringLiteral("Not a ticket: %1 different numbers of 1..%2")
                                    .arg(game_->drawn)
                                    .arg(game_->highest)
                              : QStringLiteral(
                                    "Not a ticket: %1 different numbers of 1..%2, \"+\" and %3 "
                                    "different bonus numbers of 1..%4")
                                    .arg(game_->drawn)
                                    .arg(game_->highest)
                                    .arg(game_->bonusDrawn)
                                    .arg(game_->BonusPoolHighest());
    for (int row = 0; row < ticketsGrid_->rowCount(); ++row) {
        QTableWidgetItem* item = ticketsGrid_->item(row, 0);
        if (!item) {
            item = new QTableWidgetItem;
            ticketsGrid_->setItem(row, 0, item);
        }
        const std::string text = item->text().toStdString();
        Ticket ticket;
        const bool skipped = IsSkippedTicketLine(text);
        const bool correct = !skipped && ParseTicketLine(text, *game_, ticket);
        if (correct) tickets_.push_back(std::move(ticket));
        bad += !skipped && !correct ? 1 : 0;
        MarkRefused(item, !skipped && !correct);
        item->setToolTip(!skipped && !correct ? shape : QString());
    }
    // Always one empty row at the end to type into.
    QTableWidgetItem* last = ticketsGrid_->item(ticketsGrid_->rowCount() - 1, 0);
    if (last && !last->text().isEmpty()) {
        ticketsGrid_->insertRow(ticketsGrid_->rowCount());
        ticketsGrid_->setItem(ticketsGrid_->rowCount() - 1, 0, new QTableWidgetItem);
    }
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

void TicketsWindow::StartCheck() {
    const uint64_t run = ++checkRun_;
    if (!snapshot_) return;
    if (tickets_.empty()) {
        checkLane_.Cancel();
        ShowCheck(run, {});
        return;
    }
    checkProgress_->setValue(0);
    checkProgress_->show();
    const std::shared_ptr<const History> snapshot = snapshot_;
    const std::vector<Ticket> tickets = tickets_;
    checkLane_.Start([this, run, snapshot, tickets](const std::atomic<bool>& cancel) {
        std::vector<TicketCheck> checks = CheckTickets(*snapshot, tickets, &cancel);
        if (cancel) return;
        QMetaObject::invokeMethod(
            this, [this, run, checks = std::move(checks)] { ShowCheck(run, checks); },
            Qt::QueuedConnection);
    });
}

void TicketsWindow::ShowCheck(uint64_t run, std::vector<TicketCheck> checks) {
    if (run != checkRun_) return;
    checkProgress_->hide();
    checks_ = std::move(checks);
    const int k = game_->drawn;
    const int draws = snapshot_ ? snapshot_->DrawCount() : 0;
    if (game_->HasBonus()) {
        ShowPairsCheck(draws);
        return;
    }
    // Ticket, then the draws sharing 0..k numbers, then the most shared.
    TextGrid grid(k + 3, static_cast<int>(checks_.size()) + 1, 45);
    grid.SetCell(0, 0, "Ticket");
    grid.SetColWidth(0, TicketWidth(*game_));
    for (int j = 0; j <= k; ++j)
        grid.SetCell(j + 1, 0, std::to_string(j));
    grid.SetCell(k + 2, 0, "Most");
    for (size_t i = 0; i < checks_.size() && i < tickets_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, tickets_[i].Text());
        for (size_t j = 0; j < checks_[i].shared.size(); ++j)
            grid.SetCell(static_cast<int>(j) + 1, row, std::to_string(checks_[i].shared[j]));
        grid.SetCell(k + 2, row, std::to_string(checks_[i].most));
    }
    checkGrid_->SetGrid(Shared(std::move(grid)));
    QStringList expected;
    const std::string separator = snapshot_ ? snapshot_->DecimalSeparator() : ".";
    const std::vector<double> fair = ExpectedShared(*game_, draws);
    for (size_t j = 0; j < fair.size(); ++j) {
        std::string value = FixedTwo(fair[j]);
        value.replace(value.find('.'), 1, separator);
        expected << QStringLiteral("%1: %2").arg(j).arg(Q(value));
    }
    QString text = QStringLiteral(
                       "The draws sharing 0 to %1 numbers with each ticket, in %2 "
                       "draws. Fair draws would give each ticket: %3.")
                       .arg(k)
                       .arg(draws)
                       .arg(expected.join(QStringLiteral(", ")));
    if (checks_.empty())
        text = QStringLiteral(
            "Type or paste tickets into the grid, or open a "
            "tickets file.");
    checkLabel_->setText(text);
    // The draws of the first ticket until another is chosen.
    if (!checkGrid_->currentIndex().isValid() && !checks_.empty())
        checkGrid_->setCurrentIndex(checkGrid_->model()->index(0, 0));
    ShowBestDraws();
}

void TicketsWindow::ShowPairsCheck(int draws) {
    // Ticket, then the draws by (main numbers shared, bonus numbers shared),
    // then the most main numbers shared.
    const int k = game_->drawn;
    const int j = game_->bonusDrawn;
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
    if (checks_.empty())
        text = QStringLiteral(
            "Type or paste tickets into the grid, or open a "
            "tickets file.");
    checkLabel_->setText(text);
    if (!checkGrid_->currentIndex().isValid() && !checks_.empty())
        checkGrid_->setCurrentIndex(checkGrid_->model()->index(0, 0));
    ShowBestDraws();
}

void TicketsWindow::ShowBestDraws() {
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
        const std::vector<int> found =
            DrawsSharing(*snapshot_, ticket, check.most, kBestDrawsShown);
        grid.SetRowCount(static_cast<int>(found.size()) + 1);
        for (size_t i = 0; i < found.size(); ++i) {
            const int slot = found[i];
            const int row = static_cast<int>(i) + 1;
            grid.SetCell(0, row, snapshot_->DrawNumber(slot));
            grid.SetCell(1, row, snapshot_->Date(slot));
            std::vector<uint8_t> numbers(snapshot_->Draws()[slot].begin(),
                                         snapshot_->Draws()[slot].end());
            std::sort(numbers.begin(), numbers.end());
            std::vector<uint8_t> bonus(snapshot_->Draws().Bonus(slot).begin(),
                                       snapshot_->Draws().Bonus(slot).end());
            std::sort(bonus.begin(), bonus.end());
            grid.SetCell(2, row, Ticket{numbers, bonus}.Text());
            grid.SetCell(3, row, std::to_string(check.most));
        }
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

bool TicketsWindow::PasteTickets() {
    const QStringList lines = QApplication::clipboard()->text().split(
        QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return true;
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

bool TicketsWindow::OpenTickets(const QString& path) {
    const std::optional<std::string> bytes = common::ReadFileBytes(path.toStdString());
    if (!bytes) {
        ShowMessage(this, Q(FileNotFoundMessage(path.toStdString())));
        return false;
    }
    std::vector<std::string> lines;
    common::ForEachLine(common::SkipUtf8Bom(*bytes), [&](std::string_view line) {
        if (!IsSkippedTicketLine(line)) lines.emplace_back(common::TrimControlAndSpace(line));
    });
    SetTicketLines(lines);
    const TicketsFile file = ReadTickets(*bytes, *game_);
    if (!file.message.empty()) ShowMessage(this, Q(file.message));
    return true;
}

bool TicketsWindow::SaveTickets(const QString& path) {
    if (common::SaveFileAtomically(path.toStdString(), TicketsText(tickets_))) return true;
    ShowMessage(this, Q(StateFileNotWrittenMessage(path.toStdString())));
    return false;
}

// --- "Filters" ------------------------------------------------------------------

void TicketsWindow::FillFilterRows(const FilterSet& shown) {
    filling_ = true;
    const std::vector<std::string> names = FilterNames(*game_);
    filtersGrid_->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        const std::string& name = names[static_cast<size_t>(row)];
        const FilterMeasure found = FindFilterMeasure(*game_, name);
        const ValueSpan span = MeasureSpan(*game_, found.measure);
        QString low, high;
        for (const FilterRange& range : shown.ranges) {
            if (range.Name() != name) continue;
            low = Q(FilterValueText(range.measure, range.low));
            high = Q(FilterValueText(range.measure, range.high));
        }
        filtersGrid_->setItem(row, kName, ReadOnlyItem(Q(name)));
        filtersGrid_->setItem(row, kLow, new QTableWidgetItem(low));
        filtersGrid_->setItem(row, kHigh, new QTableWidgetItem(high));
        filtersGrid_->setItem(row, kValues,
                              ReadOnlyItem(Q(FilterValueText(found.measure, span.low) + ".." +
                                             FilterValueText(found.measure, span.high))));
        filtersGrid_->setItem(row, kFail, ReadOnlyItem({}));
        filtersGrid_->setItem(row, kAlone, ReadOnlyItem({}));
        filtersGrid_->item(row, kName)
            ->setToolTip(found.measure
                             ? QStringLiteral("The column \"%1\" of the grids").arg(Q(name))
                             : QStringLiteral("How many numbers a combination shares with the "
                                              "newest draw (the as-of draw in a back-test)"));
    }
    filling_ = false;
    count_.reset();
    FiltersEdited();
}

void TicketsWindow::SetFilters(const FilterSet& set) {
    FillFilterRows(set);
}

void TicketsWindow::FiltersEdited() {
    FilterSet set;
    QStringList errors;
    QStringList notes;
    filling_ = true;
    for (int row = 0; row < filtersGrid_->rowCount(); ++row) {
        const std::string name = filtersGrid_->item(row, kName)->text().toStdString();
        const FilterMeasure found = FindFilterMeasure(*game_, name);
        std::string error;
        const std::optional<FilterRange> range = RangeFromTexts(
            *game_, found.measure, filtersGrid_->item(row, kLow)->text().toStdString(),
            filtersGrid_->item(row, kHigh)->text().toStdString(), &error);
        for (const int c : {kLow, kHigh})
            MarkRefused(filtersGrid_->item(row, c), !error.empty());
        if (!error.empty()) errors << QStringLiteral("%1: %2").arg(Q(name), Q(error));
        if (!range) continue;
        set.ranges.push_back(*range);
        const ValueSpan span = MeasureSpan(*game_, found.measure);
        if (range->high < span.low || range->low > span.high) {
            notes << QStringLiteral("%1 takes only %2..%3: no combination passes")
                         .arg(Q(name), Q(FilterValueText(found.measure, span.low)),
                              Q(FilterValueText(found.measure, span.high)));
        }
    }
    filling_ = false;
    if (!errors.isEmpty())
        notes.prepend(errors.join(QStringLiteral("; ")) + QStringLiteral(" (left out of the set)"));
    filterMessage_->setText(notes.join(QStringLiteral("; ")));
    filterMessage_->setVisible(!notes.isEmpty());
    if (set == filters_ && (count_ || countLane_.Busy())) return;
    filters_ = set;
    gameFilters_[game_] = filters_;
    StartCount();
}

void TicketsWindow::StartCount() {
    const uint64_t run = ++countRun_;
    count_.reset();
    backTest_.reset();
    if (!snapshot_) return;
    oddsLabel_->setText(QStringLiteral("Counting the passing combinations..."));
    backTestLabel_->clear();
    countProgress_->setValue(0);
    countProgress_->show();
    const std::shared_ptr<const History> snapshot = snapshot_;
    const FilterSet set = filters_;
    const Game& game = *game_;
    auto progress = ProgressTo(this, [this, run](double done) {
        if (run == countRun_) countProgress_->setValue(static_cast<int>(done * 1000));
    });
    countLane_.Start([this, run, snapshot, set, &game, progress](const std::atomic<bool>& cancel) {
        CountControl control;
        control.cancel = &cancel;
        control.progress = progress;
        const DrawNumbers newest = snapshot->DrawCount() > 0 ? snapshot->Draws()[0] : DrawNumbers{};
        const Constraints constraints = MakeConstraints(game, set, newest);
        std::optional<PassCount> count = CountPassing(constraints, control);
        if (!count) return;
        std::optional<BackTest> test = RunBackTest(*snapshot, set, &cancel);
        if (!test) return;
        QMetaObject::invokeMethod(
            this, [this, run, set, count, test] { ShowCount(run, set, *count, *test); },
            Qt::QueuedConnection);
    });
}

void TicketsWindow::ShowCount(uint64_t run, const FilterSet& set, const PassCount& result,
                              const BackTest& backTest) {
    if (run != countRun_) return;
    countProgress_->hide();
    count_ = result;
    backTest_ = backTest;
    const std::optional<PassCount>& count = count_;
    const std::optional<BackTest>& test = backTest_;
    const double share = static_cast<double>(count->passing) / static_cast<double>(count->total);
    const QString percent = QLocale::system().toString(100.0 * share, 'f', 3);
    const char* method = count->method == CountMethod::Enumeration
                             ? "counted exactly, every combination enumerated"
                             : "counted exactly, by a dynamic programme over the numbers";
    if (count->estimated) {
        oddsLabel_->setText(
            QStringLiteral("Passing combinations: about %1 of %2 (%3%), estimated: %4 "
                           "combinations drawn at random; 95% interval %5 to %6. This set "
                           "needs more than the exact count keeps.")
                .arg(Q(EstimateTextsOf(*count).passing), Q(EstimateTextsOf(*count).total), percent,
                     Whole(count->samples), Q(EstimateTextsOf(*count).low),
                     Q(EstimateTextsOf(*count).high)));
    } else {
        oddsLabel_->setText(QStringLiteral("Passing combinations: %1 of %2 (%3%), %4.")
                                .arg(Whole(count->passing), Whole(count->total), percent,
                                     QString::fromLatin1(method)));
    }
    const double expected = test->draws * share;
    const double p = BinomialPValue(test->draws, test->passing, share);
    backTestLabel_->setText(
        QStringLiteral("Past draws passing: %1 of %2 (expected %3 of fair draws, p = %4)%5. A "
                       "small p says the history passed more or less often than chance "
                       "explains; it says nothing of the next draw.")
            .arg(test->passing)
            .arg(test->draws)
            .arg(QLocale::system().toString(expected, 'f', 2))
            .arg(QLocale::system().toString(p, 'g', 4))
            .arg(set.UsesNewest() ? QStringLiteral(" (each judged against the draw "
                                                   "before it; the oldest left out)")
                                  : QString()));
    filling_ = true;
    for (int row = 0; row < filtersGrid_->rowCount(); ++row) {
        filtersGrid_->item(row, kFail)->setText({});
        filtersGrid_->item(row, kAlone)->setText({});
        const QString name = filtersGrid_->item(row, kName)->text();
        for (size_t r = 0; r < set.ranges.size(); ++r) {
            if (Q(set.ranges[r].Name()) != name) continue;
            filtersGrid_->item(row, kFail)->setText(QString::number(test->fails[r]));
            filtersGrid_->item(row, kAlone)->setText(QString::number(test->rejectedAlone[r]));
        }
    }
    filling_ = false;
}

bool TicketsWindow::LoadFilters(const QString& path) {
    const std::optional<std::string> bytes = common::ReadFileBytes(path.toStdString());
    if (!bytes) {
        ShowMessage(this, Q(FileNotFoundMessage(path.toStdString())));
        return false;
    }
    const FilterFile file = ParseFilterText(*bytes, *game_);
    SetFilters(file.set);
    if (!file.errors.empty()) {
        QStringList errors;
        for (const std::string& error : file.errors)
            errors << Q(error);
        ShowMessage(this, errors.join(QStringLiteral("\n")) +
                              QStringLiteral("\nThe other lines are in the grid."));
    }
    return true;
}

bool TicketsWindow::SaveFilters(const QString& path) {
    if (common::SaveFileAtomically(path.toStdString(), FilterFileText(filters_))) return true;
    ShowMessage(this, Q(StateFileNotWrittenMessage(path.toStdString())));
    return false;
}

// --- "Generate" -------------------------------------------------------------------

void TicketsWindow::ShowGenerateHint() {
    generateLabel_->setText(
        QStringLiteral("\"Generate\" draws so many different tickets, every passing combination "
                       "as likely as any other, among the combinations that pass the set of "
                       "the \"Filters\" tab (all of them when it is empty). The same seed "
                       "gives the same tickets."));
}

void TicketsWindow::NewSeed() {
    std::random_device device;
    const uint64_t seed = (static_cast<uint64_t>(device()) << 32 | device()) % 1'000'000'000'000u;
    seedEdit_->setText(QString::number(static_cast<qulonglong>(seed)));
}

void TicketsWindow::Generate() {
    const uint64_t run = ++generateRun_;
    if (seedEdit_->text().isEmpty()) NewSeed();
    bool ok = false;
    const uint64_t seed = seedEdit_->text().toULongLong(&ok);
    if (!ok) {
        ShowMessage(this, QStringLiteral("Error - the seed must be a whole number from 0 to "
                                         "18446744073709551615!"));
        return;
    }
    if (!snapshot_) TakeSnapshot();
    const auto count = static_cast<uint64_t>(countSpin_->value());
    const std::shared_ptr<const History> snapshot = snapshot_;
    const FilterSet set = filters_;
    const Game& game = *game_;
    generateLabel_->setText(QStringLiteral("Generating..."));
    generateProgress_->setValue(0);
    generateProgress_->show();
    auto progress = ProgressTo(this, [this, run](double done) {
        if (run == generateRun_) generateProgress_->setValue(static_cast<int>(done * 1000));
    });
    generateLane_.Start([this, run, snapshot, set, &game, count, seed,
                         progress](const std::atomic<bool>& cancel) {
        CountControl control;
        control.cancel = &cancel;
        control.progress = progress;
        const DrawNumbers newest = snapshot->DrawCount() > 0 ? snapshot->Draws()[0] : DrawNumbers{};
        Generation g = GenerateTickets(MakeConstraints(game, set, newest), count, seed, control);
        if (g.cancelled) return;
        QMetaObject::invokeMethod(
            this, [this, run, g = std::move(g), seed] { ShowGenerated(run, g, seed); },
            Qt::QueuedConnection);
    });
}

void TicketsWindow::ShowGenerated(uint64_t run, Generation generation, uint64_t seed) {
    if (run != generateRun_) return;
    generateProgress_->hide();
    generated_ = std::move(generation.tickets);
    generatedGrid_->SetGrid(Shared(GeneratedGrid(generated_, TicketWidth(*game_))));
    QString text = QStringLiteral(
                       "%1 tickets drawn uniformly among the %2%3 combinations that pass the set "
                       "of the \"Filters\" tab (%4 ranges), seed %5. Each is as likely to win "
                       "as any other combination.")
                       .arg(generated_.size())
                       .arg(generation.estimated ? QStringLiteral("about ") : QString())
                       .arg(Whole(generation.passing))
                       .arg(filters_.ranges.size())
                       .arg(static_cast<qulonglong>(seed));
    if (generated_.size() < static_cast<size_t>(countSpin_->value()))
        text += QStringLiteral(" ") + Q(FewerPassMessage(generated_.size()));
    generateLabel_->setText(text);
}

bool TicketsWindow::SaveGenerated(const QString& path) {
    if (common::SaveFileAtomically(path.toStdString(), TicketsText(generated_))) return true;
    ShowMessage(this, Q(StateFileNotWrittenMessage(path.toStdString())));
    return false;
}

bool TicketsWindow::Counting() const {
    return checkLane_.Busy() || countLane_.Busy() || generateLane_.Busy();
}

// --- Files, copies -------------------------------------------------------------------

namespace {

const QString kTicketsFilter = QStringLiteral("Tickets (*.txt);;All files (*)");
const QString kFiltersFilter = QStringLiteral("Filter sets (*.txt);;All files (*)");

}  // namespace

QString TicketsWindow::AskFile(FileDialog dialog, const QString& title, const QString& filter,
                               const QString& suggestedName) {
    const QString path = dialog == FileDialog::Open
                             ? QFileDialog::getOpenFileName(this, title, folder_, filter)
                             : QFileDialog::getSaveFileName(
                                   this, title, QDir(folder_).filePath(suggestedName), filter);
    if (!path.isEmpty()) folder_ = QFileInfo(path).absolutePath();
    return path;
}

void TicketsWindow::OpenTicketsClick() {
    const QString path = AskFile(FileDialog::Open, QStringLiteral("Open tickets"), kTicketsFilter);
    if (!path.isEmpty()) OpenTickets(path);
}

void TicketsWindow::SaveTicketsClick() {
    const QString path = AskFile(FileDialog::Save, QStringLiteral("Save tickets"), kTicketsFilter,
                                 QStringLiteral("tickets.txt"));
    if (!path.isEmpty()) SaveTickets(path);
}

void TicketsWindow::LoadFiltersClick() {
    const QString path =
        AskFile(FileDialog::Open, QStringLiteral("Load filter set"), kFiltersFilter);
    if (!path.isEmpty()) LoadFilters(path);
}

void TicketsWindow::SaveFiltersClick() {
    const QString path = AskFile(FileDialog::Save, QStringLiteral("Save filter set"),
                                 kFiltersFilter, QStringLiteral("filters.txt"));
    if (!path.isEmpty()) SaveFilters(path);
}

void TicketsWindow::SaveGeneratedClick() {
    const QString path = AskFile(FileDialog::Save, QStringLiteral("Save tickets"), kTicketsFilter,
                                 QStringLiteral("tickets.txt"));
    if (!path.isEmpty()) SaveGenerated(path);
}

void TicketsWindow::GridDblClick(StringGrid* grid) {
    const TextGrid shown = grid->ShownGrid();
    SetClipboardText(CopyColumnText(shown, grid->SelectionLeft(), shown.RowCount() - 1));
}

void TicketsWindow::CopyAll1Click() {
    if (!menuGrid_) return;
    const TextGrid shown = menuGrid_->ShownGrid();
    SetClipboardText(CopyAllText(shown, shown.RowCount() - 1));
}

void TicketsWindow::contextMenuEvent(QContextMenuEvent* event) {
    // "Copy All" copies the grid the menu was opened on.
    menuGrid_ = nullptr;
    for (StringGrid* grid : {checkGrid_, bestGrid_, generatedGrid_}) {
        if (grid->isVisible() && grid->rect().contains(grid->mapFromGlobal(event->globalPos())))
            menuGrid_ = grid;
    }
    if (!menuGrid_) return;
    popupMenu_->exec(event->globalPos());
}

}  // namespace analyzer
