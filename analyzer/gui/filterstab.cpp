/*
 * Keeps a set of ranges, one grid row per measure, and shows how many combinations pass it and how
 * past draws fared under it. The cells are the source of the set: loading, clearing, and a change
 * of game or spots fill the rows, and FiltersEdited reads them back into filters_. StartCount then
 * numbers a run and hands copies of its input to the lane's thread, and ShowCount takes the result
 * on the GUI thread if that run is still the newest. filling_ is set while code writes to the grid
 * or the spots box, so that their change signals are not taken for the user's edits.
 */
#include "analyzer/gui/filterstab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analyzer/core/tables.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/ticketsparts.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

// Columns of the grid.
enum FilterColumn { kName, kLow, kHigh, kValues, kFail, kAlone, kFilterColumns };

}  // namespace

// The rows depend on the ticket size, so spots_ is set before FillSpots and FillFilterRows are
// called at the end. No snapshot is held yet, so the first fill starts no count.
FiltersTab::FiltersTab(const Game& game, TicketsFolder& folder, QWidget* parent)
    : QWidget(parent), game_(&game), folder_(folder) {
    setObjectName(QStringLiteral("TabSheet_filters"));
    loadFiltersButton_ = Button(QStringLiteral("Load..."), "Button_loadFilters", this);
    saveFiltersButton_ = Button(QStringLiteral("Save..."), "Button_saveFilters", this);
    clearFiltersButton_ = Button(QStringLiteral("Clear"), "Button_clearFilters", this);
    auto* filtersHelp = new QLabel(
        QStringLiteral("A range keeps the combinations whose measure lies between Low and High "
                       "(both included; an empty box is open on that side). It changes which "
                       "combinations you would play, never the chance of any of them."),
        this);
    filtersHelp->setWordWrap(true);
    filtersGrid_ = new QTableWidget(0, kFilterColumns, this);
    filtersGrid_->setObjectName(QStringLiteral("StringGrid_filters"));
    filtersGrid_->setHorizontalHeaderLabels({QStringLiteral("Measure"), QStringLiteral("Low"),
                                             QStringLiteral("High"), QStringLiteral("Values"),
                                             QStringLiteral("Past draws failing"),
                                             QStringLiteral("Rejected by it alone")});
    filtersGrid_->verticalHeader()->hide();
    filtersGrid_->verticalHeader()->setDefaultSectionSize(kTicketsRowHeight);
    filtersGrid_->horizontalHeader()->setStretchLastSection(true);
    const int filterWidths[] = {130, 70, 70, 90, 120};
    // The loop stops before the last column, which has no width in the table because it stretches
    // to fill the grid.
    for (int c = 0; c < kAlone; ++c)
        filtersGrid_->setColumnWidth(c, filterWidths[c]);
    oddsLabel_ = new QLabel(this);
    oddsLabel_->setObjectName(QStringLiteral("Label_odds"));
    oddsLabel_->setWordWrap(true);
    oddsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    backTestLabel_ = new QLabel(this);
    backTestLabel_->setObjectName(QStringLiteral("Label_backTest"));
    backTestLabel_->setWordWrap(true);
    backTestLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    filterMessage_ = new QLabel(this);
    filterMessage_->setObjectName(QStringLiteral("Label_filterMessage"));
    filterMessage_->setWordWrap(true);
    ShowAsError(filterMessage_);
    countProgress_ = Progress("ProgressBar_count", this);
    spotsLabel_ = new QLabel(QStringLiteral("Spots:"), this);
    spotsCombo_ = new QComboBox(this);
    spotsCombo_->setObjectName(QStringLiteral("ComboBox_spots"));
    spotsCombo_->setToolTip(
        QStringLiteral("Keno: the filter set and the generator on tickets of this many spots"));
    spotsLabel_->setBuddy(spotsCombo_);
    auto* filterButtons = new QHBoxLayout;
    filterButtons->addWidget(loadFiltersButton_);
    filterButtons->addWidget(saveFiltersButton_);
    filterButtons->addWidget(clearFiltersButton_);
    filterButtons->addSpacing(12);
    filterButtons->addWidget(spotsLabel_);
    filterButtons->addWidget(spotsCombo_);
    filterButtons->addStretch();
    auto* filtersLayout = new QVBoxLayout(this);
    filtersLayout->addLayout(filterButtons);
    filtersLayout->addWidget(filtersHelp);
    filtersLayout->addWidget(filtersGrid_, 1);
    filtersLayout->addWidget(filterMessage_);
    filtersLayout->addWidget(oddsLabel_);
    filtersLayout->addWidget(countProgress_);
    filtersLayout->addWidget(backTestLabel_);

    setTabOrder(loadFiltersButton_, saveFiltersButton_);
    setTabOrder(saveFiltersButton_, clearFiltersButton_);
    setTabOrder(clearFiltersButton_, filtersGrid_);

    connect(loadFiltersButton_, &QPushButton::clicked, this, &FiltersTab::LoadFiltersClick);
    connect(saveFiltersButton_, &QPushButton::clicked, this, &FiltersTab::SaveFiltersClick);
    connect(clearFiltersButton_, &QPushButton::clicked, this, [this] { SetFilters({}); });
    connect(filtersGrid_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_) FiltersEdited();
    });
    // The index is -1 when the box has no selection, and there is then no size to read.
    connect(spotsCombo_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_ && spotsCombo_->currentIndex() >= 0)
            SetSpots(spotsCombo_->currentData().toInt());
    });

    spots_ = game_->drawn;
    FillSpots();
    FillFilterRows({});
}

FiltersTab::~FiltersTab() = default;

// Remembers the filters of the game being left and fills in those last used with the new one, or
// none if it was not shown before. The order matters: TicketGame() depends on game_ and spots_, so
// the old set is stored before either changes.
void FiltersTab::SetGame(const Game& game) {
    gameFilters_[&TicketGame()] = filters_;
    game_ = &game;
    spots_ = game.drawn;
    // Dropped before the rows are filled, because filling them can reach StartCount, which would
    // otherwise count the new game against the old game's draws.
    snapshot_.reset();
    FillSpots();
    FillFilterRows(gameFilters_[&TicketGame()]);
}

// The game as played with tickets of spots_ numbers. The address of the returned object matters as
// well as its content: it is the key of gameFilters_, and StartCount compares it with game_ to
// decide whether past draws can be judged as tickets.
const Game& FiltersTab::TicketGame() const {
    return common::TicketGame(*game_, spots_);
}

void FiltersTab::FillSpots() {
    // A keno-style game: tickets of 1 to 10 spots, or of its k.
    filling_ = true;
    // Clearing the box and adding its first item both change the current index. Without filling_
    // the first size added would go to SetSpots and replace spots_ before the right entry is
    // selected below.
    spotsCombo_->clear();
    if (game_->kenoStyle) {
        // The bound takes in the game's own draw size when that is larger than kMaxSpots;
        // TakesTicketSize then leaves out the sizes in between that cannot be played.
        for (int s = 1; s <= std::max(common::kMaxSpots, game_->drawn); ++s)
            if (game_->TakesTicketSize(s)) spotsCombo_->addItem(QString::number(s), s);
        spotsCombo_->setCurrentIndex(spotsCombo_->findData(spots_));
    }
    filling_ = false;
    spotsLabel_->setVisible(game_->kenoStyle);
    spotsCombo_->setVisible(game_->kenoStyle);
}

// Switches the ticket size, keeping a separate filter set for each size. As in SetGame, the
// present set is stored under the old key before spots_ changes. A size the game does not take, or
// the one already set, changes nothing.
void FiltersTab::SetSpots(int spots) {
    if (!game_->TakesTicketSize(spots) || spots == spots_) return;
    gameFilters_[&TicketGame()] = filters_;
    spots_ = spots;
    filling_ = true;
    // Brings the box into line when the call did not come from it.
    spotsCombo_->setCurrentIndex(spotsCombo_->findData(spots_));
    filling_ = false;
    FillFilterRows(gameFilters_[&TicketGame()]);
}

// Only stores the history; the next StartCount uses it. A run under way holds its own pointer and
// goes on with the snapshot it began with.
void FiltersTab::SetSnapshot(std::shared_ptr<const History> snapshot) {
    snapshot_ = std::move(snapshot);
}

// Rebuilds the rows from the measures of the current ticket game, with the bounds of shown where a
// range has the row's name. A range whose name is not among them gets no row and so drops out of
// the set when the cells are read back.
void FiltersTab::FillFilterRows(const FilterSet& shown) {
    filling_ = true;
    const std::vector<std::string> names = FilterNames(TicketGame());
    filtersGrid_->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        const std::string& name = names[static_cast<size_t>(row)];
        // Dereferenced without a test because the name has just come from FilterNames for the same
        // game.
        const FilterMeasure measure = *FindFilterMeasure(TicketGame(), name);
        const ValueSpan span = MeasureSpan(TicketGame(), measure);
        QString low, high;
        // The search does not stop at a match, so of two ranges with one name the later is shown.
        for (const FilterRange& range : shown.ranges) {
            if (range.Name() != name) continue;
            low = Q(FilterValueText(range.measure, range.low));
            high = Q(FilterValueText(range.measure, range.high));
        }
        filtersGrid_->setItem(row, kName, ReadOnlyItem(Q(name)));
        filtersGrid_->setItem(row, kLow, new QTableWidgetItem(low));
        filtersGrid_->setItem(row, kHigh, new QTableWidgetItem(high));
        filtersGrid_->setItem(row, kValues,
                              ReadOnlyItem(Q(FilterValueText(measure, span.low) + ".." +
                                             FilterValueText(measure, span.high))));
        // The result cells get items even while empty, since ShowCount writes through item()
        // without testing for null.
        filtersGrid_->setItem(row, kFail, ReadOnlyItem({}));
        filtersGrid_->setItem(row, kAlone, ReadOnlyItem({}));
        filtersGrid_->item(row, kName)
            ->setToolTip(measure.IsSharedWithNewest()
                             ? QStringLiteral("How many numbers a combination shares with the "
                                              "newest draw (the as-of draw in a back-test)")
                             : QStringLiteral("The column \"%1\" of the grids").arg(Q(name)));
    }
    filling_ = false;
    count_.reset();
    // Called directly because the signals were held back above; this is what turns the new cells
    // into filters_.
    FiltersEdited();
}

void FiltersTab::SetFilters(const FilterSet& set) {
    FillFilterRows(set);
}

// Reads all rows into a new set, marks refused cells, and starts a count if one is needed. A
// refused row is left out, while the correct ones still count.
void FiltersTab::FiltersEdited() {
    FilterSet set;
    QStringList errors;
    QStringList notes;
    // Marking a cell can raise itemChanged, which would call this method again from inside its own
    // loop.
    filling_ = true;
    for (int row = 0; row < filtersGrid_->rowCount(); ++row) {
        const std::string name = filtersGrid_->item(row, kName)->text().toStdString();
        const FilterMeasure measure = *FindFilterMeasure(TicketGame(), name);
        std::string error;
        const std::optional<FilterRange> range = RangeFromTexts(
            TicketGame(), measure, filtersGrid_->item(row, kLow)->text().toStdString(),
            filtersGrid_->item(row, kHigh)->text().toStdString(), &error);
        for (const int c : {kLow, kHigh})
            MarkRefused(filtersGrid_->item(row, c), !error.empty());
        if (!error.empty()) errors << QStringLiteral("%1: %2").arg(Q(name), Q(error));
        if (!range) continue;
        set.ranges.push_back(*range);
        const ValueSpan span = MeasureSpan(TicketGame(), measure);
        // Such a range is correct in form and stays in the set. For a measure that spans 0..6, a
        // Low of 7 gives a range above the span: the note appears, and nothing can pass.
        if (range->high < span.low || range->low > span.high) {
            notes << QStringLiteral("%1 takes only %2..%3: no combination passes")
                         .arg(Q(name), Q(FilterValueText(measure, span.low)),
                              Q(FilterValueText(measure, span.high)));
        }
    }
    filling_ = false;
    if (!errors.isEmpty())
        notes.prepend(errors.join(QStringLiteral("; ")) + QStringLiteral(" (left out of the set)"));
    filterMessage_->setText(notes.join(QStringLiteral("; ")));
    filterMessage_->setVisible(!notes.isEmpty());
    // An edit that leaves the set as it was, such as typing the same bound again, keeps the count
    // shown or the run under way.
    if (set == filters_ && (count_ || countLane_.Busy())) return;
    filters_ = set;
    gameFilters_[&TicketGame()] = filters_;
    StartCount();
}

void FiltersTab::StartCount() {
    // The number goes up before the snapshot is tested, so a result still on its way is dropped
    // even when no new run follows.
    const uint64_t run = ++countRun_;
    count_.reset();
    backTest_.reset();
    if (!snapshot_) return;
    oddsLabel_->setText(QStringLiteral("Counting the passing combinations..."));
    backTestLabel_->clear();
    countProgress_->setValue(0);
    countProgress_->show();
    // The thread works on these copies and never reads the members, which the user may change
    // meanwhile. The shared pointer keeps the history alive for the run; the game is captured by
    // reference, so that object must outlive it.
    const std::shared_ptr<const History> snapshot = snapshot_;
    const FilterSet set = filters_;
    const Game& game = TicketGame();
    // Draws judged as tickets: only for tickets of the game's own size.
    const bool backTest = &game == game_;
    // done is a fraction: 0.25 sets the bar to 250. The run number keeps a late report of an older
    // run from moving the bar of the newer one.
    auto progress = ProgressTo(this, [this, run](double done) {
        if (run == countRun_) countProgress_->setValue(static_cast<int>(done * 1000));
    });
    countLane_.Start([this, run, snapshot, set, &game, backTest,
                      progress](const std::atomic<bool>& cancel) {
        CountControl control;
        control.cancel = &cancel;
        control.progress = progress;
        // Measures that compare with the newest draw need one; an empty history gives a default
        // DrawNumbers instead of reading past the end.
        const DrawNumbers newest = snapshot->DrawCount() > 0 ? snapshot->Draws()[0] : DrawNumbers{};
        const Constraints constraints = MakeConstraints(game, set, newest);
        std::optional<PassCount> count = CountPassing(constraints, control);
        if (!count) return;
        std::optional<BackTest> test;
        if (backTest) {
            test = RunBackTest(*snapshot, set, &cancel);
            if (!test) return;
        }
        // Widgets may be touched only on the GUI thread, so the result is queued to it. With this
        // as the context object, Qt discards the call if the tab is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, run, set, count, test] { ShowCount(run, set, *count, test); },
            Qt::QueuedConnection);
    });
}

void FiltersTab::ShowCount(uint64_t run, const FilterSet& set, const PassCount& result,
                           const std::optional<BackTest>& backTest) {
    // A newer run may have started while this call waited in the queue.
    if (run != countRun_) return;
    countProgress_->hide();
    count_ = result;
    backTest_ = backTest;
    const std::optional<PassCount>& count = count_;
    const std::optional<BackTest>& test = backTest_;
    // The share of passing combinations is also the chance that one fair draw passes, and the
    // back-test below rests on it. With 250 passing of 1000 it is 0.25, shown as 25.000%, and 400
    // past draws would be expected to pass 100.00 times.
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
                                .arg(WholeText(PassingText(*count)), WholeText(TotalText(*count)),
                                     percent, QString::fromLatin1(method)));
    }
    filling_ = true;
    // Cleared first, because rows without a range are not written below and would keep the figures
    // of an earlier set.
    for (int row = 0; row < filtersGrid_->rowCount(); ++row) {
        filtersGrid_->item(row, kFail)->setText({});
        filtersGrid_->item(row, kAlone)->setText({});
    }
    filling_ = false;
    if (!test) {
        backTestLabel_->setText(
            QStringLiteral("Past draws passing: none judged: a draw of %1 numbers is no ticket "
                           "of %2 spots.")
                .arg(game_->drawn)
                .arg(spots_));
        return;
    }
    const double expected = test->draws * share;
    // Sets the number of passing draws against a binomial with the same number of trials and the
    // share as its chance.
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
        const QString name = filtersGrid_->item(row, kName)->text();
        // fails and rejectedAlone are indexed like set.ranges, so the set that was counted must be
        // used here. Rows are matched by name because a range's index is not its row: measures
        // without a range have a row too.
        for (size_t r = 0; r < set.ranges.size(); ++r) {
            if (Q(set.ranges[r].Name()) != name) continue;
            filtersGrid_->item(row, kFail)->setText(QString::number(test->fails[r]));
            filtersGrid_->item(row, kAlone)->setText(QString::number(test->rejectedAlone[r]));
        }
    }
    filling_ = false;
}

// Replaces all the rows with the file's set, read for the current ticket size. Incorrect lines do
// not make the load fail: the correct ones are filled in, the errors are told in one message, and
// the result is still true. It is false only when the file cannot be read, and the grid is then
// untouched.
bool FiltersTab::LoadFilters(const QString& path) {
    const std::optional<std::string> bytes = common::ReadFileBytes(path.toStdString());
    if (!bytes) {
        ShowMessage(window(), Q(FileNotFoundMessage(path.toStdString())));
        return false;
    }
    const FilterFile file = ParseFilterText(*bytes, TicketGame());
    SetFilters(file.set);
    if (!file.errors.empty()) {
        QStringList errors;
        for (const std::string& error : file.errors)
            errors << Q(error);
        ShowMessage(window(), errors.join(QStringLiteral("\n")) +
                                  QStringLiteral("\nThe other lines are in the grid."));
    }
    return true;
}

// Writes filters_, not the cells, so a row refused as incorrect is missing from the file.
bool FiltersTab::SaveFilters(const QString& path) {
    if (common::SaveFileAtomically(path.toStdString(), FilterFileText(filters_))) return true;
    ShowMessage(window(), Q(StateFileNotWrittenMessage(path.toStdString())));
    return false;
}

void FiltersTab::LoadFiltersClick() {
    const QString path = folder_.AskFile(window(), TicketsFolder::Dialog::Open,
                                         QStringLiteral("Load filter set"), kFiltersFilter);
    // An empty path means that no file was chosen.
    if (!path.isEmpty()) LoadFilters(path);
}

void FiltersTab::SaveFiltersClick() {
    const QString path =
        folder_.AskFile(window(), TicketsFolder::Dialog::Save, QStringLiteral("Save filter set"),
                        kFiltersFilter, QStringLiteral("filters.txt"));
    if (!path.isEmpty()) SaveFilters(path);
}

}  // namespace analyzer
