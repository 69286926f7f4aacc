/*
 * Shows sortable grids computed from the history's analysed draws: figures per number with hits
 * over the last N draws, an optional bonus block, pairs and triples. The constructor builds the
 * widgets around placeholder grids, and Rebuild fills them at the first show. A reload that comes
 * while the window is hidden only sets stale_, and the next show catches up. Typing an N
 * recomputes the number grids alone and saves N to the game's settings file; a change of game
 * swaps that file, N and the bonus block.
 */
#include "analyzer/gui/numberswindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/tables.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/stringgrid.h"

namespace analyzer {

namespace {
constexpr int kRowHeight = 20;
// Column width of the single-row placeholder grids that stand until the first Rebuild replaces
// them.
constexpr int kEmptyColWidth = 64;
// Wide enough for every column of "Numbers" without a scroll bar.
constexpr QSize kClientSize{960, 640};

// Moves the grid into shared, read-only storage, the form StringGrid is given. New figures
// therefore arrive as a whole new grid through SetGrid, not as edits of the old one.
std::shared_ptr<const TextGrid> Shared(TextGrid grid) {
    return std::make_shared<const TextGrid>(std::move(grid));
}
}  // namespace

// The initialisers depend on the order of the members in the class: settingsFile_ needs history_,
// and recentCount_ is read from settingsFile_. With the declarations reordered, N would be read
// through a path not yet constructed.
NumbersWindow::NumbersWindow(HistoryNotifier& history, QWidget* parent)
    : QDialog(parent),
      history_(history),
      settingsFile_(history.DataFolder() / NumbersSettingsFileName(history.GameOf())),
      recentCount_(ReadRecentCount(settingsFile_)) {
    setObjectName(QStringLiteral("TForm_Numbers"));
    setWindowTitle(QStringLiteral("Numbers"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetDesignFont(this);
    resize(kClientSize);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));

    auto* numbersPage = new QWidget(tabs_);
    numbersPage->setObjectName(QStringLiteral("TabSheet_numbers"));
    auto* label = new QLabel(QStringLiteral("Last N draws:"), numbersPage);
    recentEdit_ = new QLineEdit(QString::number(recentCount_), numbersPage);
    recentEdit_->setObjectName(QStringLiteral("Edit_N"));
    // Nine digits at most keep the value at 999999999 or below, inside a 32-bit int. No digits
    // must be allowed too: QLineEdit holds back editingFinished while its validator rejects the
    // text, and the handler below could then not restore N in an emptied box.
    recentEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    recentEdit_->setFixedWidth(80);
    label->setBuddy(recentEdit_);
    // Empty until the first show builds the grids: the program's start
    // pays nothing for a window not opened.
    numbersGrid_ = new StringGrid(Shared(TextGrid(kNumbersColumns, 1, kEmptyColWidth)), kRowHeight,
                                  numbersPage);
    numbersGrid_->setObjectName(QStringLiteral("StringGrid_numbers"));
    numbersGrid_->EnableSorting();
    auto* edits = new QHBoxLayout;
    edits->addWidget(label);
    edits->addWidget(recentEdit_);
    edits->addStretch();
    bonusLabel_ = new QLabel(numbersPage);
    bonusLabel_->setObjectName(QStringLiteral("Label_bonus"));
    bonusGrid_ = new StringGrid(Shared(TextGrid(kNumbersColumns, 1, kEmptyColWidth)), kRowHeight,
                                numbersPage);
    bonusGrid_->setObjectName(QStringLiteral("StringGrid_bonus"));
    bonusGrid_->EnableSorting();
    auto* numbersLayout = new QVBoxLayout(numbersPage);
    numbersLayout->addLayout(edits);
    // The height is shared 3 to 1 with the bonus grid; while that one is hidden, the layout leaves
    // its share to the numbers.
    numbersLayout->addWidget(numbersGrid_, 3);
    numbersLayout->addWidget(bonusLabel_);
    numbersLayout->addWidget(bonusGrid_, 1);
    ShowBonusBlock();
    tabs_->addTab(numbersPage, QStringLiteral("Numbers"));

    pairsGrid_ =
        new StringGrid(Shared(TextGrid(kPairsColumns, 1, kEmptyColWidth)), kRowHeight, tabs_);
    pairsGrid_->setObjectName(QStringLiteral("StringGrid_pairs"));
    pairsGrid_->EnableSorting();
    tabs_->addTab(pairsGrid_, QStringLiteral("Pairs"));

    triplesGrid_ =
        new StringGrid(Shared(TextGrid(kTriplesColumns, 1, kEmptyColWidth)), kRowHeight, tabs_);
    triplesGrid_->setObjectName(QStringLiteral("StringGrid_triples"));
    triplesGrid_->EnableSorting();
    tabs_->addTab(triplesGrid_, QStringLiteral("Triples"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    copyAllAction_ = popupMenu_->addAction(QStringLiteral("Copy All"));
    copyAllAction_->setObjectName(QStringLiteral("CopyAll1"));

    // textEdited fires for the user's edits but not for setText, so putting N back or switching
    // games does not run RecentCountEdited and save again.
    connect(recentEdit_, &QLineEdit::textEdited, this, &NumbersWindow::RecentCountEdited);
    connect(recentEdit_, &QLineEdit::editingFinished, this, [this] {
        // A refused N gives way to the N in use once the edit ends; the
        // tooltip goes on saying why.
        if (!ParseRecentCount(recentEdit_->text().toStdString()))
            recentEdit_->setText(QString::number(recentCount_));
    });
    connect(numbersGrid_, &QAbstractItemView::doubleClicked, this,
            [this] { GridDblClick(numbersGrid_); });
    connect(bonusGrid_, &QAbstractItemView::doubleClicked, this,
            [this] { GridDblClick(bonusGrid_); });
    connect(pairsGrid_, &QAbstractItemView::doubleClicked, this,
            [this] { GridDblClick(pairsGrid_); });
    connect(triplesGrid_, &QAbstractItemView::doubleClicked, this,
            [this] { GridDblClick(triplesGrid_); });
    connect(copyAllAction_, &QAction::triggered, this, &NumbersWindow::CopyAll1Click);
    connect(&history_, &HistoryNotifier::reloaded, this, &NumbersWindow::Rebuild);
    connect(&history_, &HistoryNotifier::gameChanged, this, [this] {
        // Each game keeps its own N.
        settingsFile_ = history_.DataFolder() / NumbersSettingsFileName(history_.GameOf());
        // The grids are left as they are here and take this N at the next Rebuild, so box and
        // figures agree only once that has run.
        recentCount_ = ReadRecentCount(settingsFile_);
        recentEdit_->setText(QString::number(recentCount_));
        TellRefusal(recentEdit_, {});
        ShowBonusBlock();
    });
    InstallKeyPreview(this, [this](QKeyEvent* e) { return ToggleMaximizedOnEsc(this, e); });
}

// The connections would outlast this class's own members, since Qt drops them only in QObject's
// destructor, and the handlers would then read a destroyed recentCount_.
NumbersWindow::~NumbersWindow() {
    // QDialog's destructor hides the window, and the box losing the focus
    // then ends its edit: no longer this window's to answer.
    disconnect(recentEdit_, nullptr, this, nullptr);
}

void NumbersWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // centring then would undo the user's placing. No rebuild is missed, because Qt still counts a
    // minimised window as visible.
    if (event->spontaneous()) return;
    CentreOn(this, nullptr);
    // Qt marks the widget visible before it sends this event, so Rebuild finds isVisible() true,
    // clears stale_ and fills the grids.
    if (stale_) Rebuild();
}

void NumbersWindow::Rebuild() {
    // A hidden window waits for its next show: a reload costs it nothing.
    stale_ = !isVisible();
    if (stale_) return;
    RebuildNumbers();
    pairsGrid_->SetGrid(Shared(BuildPairsGrid(history_.Analysed())));
    triplesGrid_->SetGrid(Shared(BuildTriplesGrid(history_.Analysed())));
}

// Separate from Rebuild because only these two grids depend on N: an edit of N need not count
// pairs and triples again.
void NumbersWindow::RebuildNumbers() {
    numbersGrid_->SetGrid(Shared(BuildNumbersGrid(history_.Analysed(), recentCount_)));
    if (history_.GameOf().HasBonus())
        bonusGrid_->SetGrid(Shared(BuildBonusNumbersGrid(history_.Analysed(), recentCount_)));
}

void NumbersWindow::ShowBonusBlock() {
    const Game& game = history_.GameOf();
    bonusLabel_->setVisible(game.HasBonus());
    bonusGrid_->setVisible(game.HasBonus());
    if (!game.HasBonus()) return;
    // With one bonus number, a main pool up to 49 gives "1 more of 1..49", while a pool of its own
    // up to 10 gives "1 of 1..10".
    bonusLabel_->setText(game.BonusFromMainPool()
                             ? QStringLiteral("Bonus numbers: %1 more of 1..%2 each draw")
                                   .arg(game.bonusDrawn)
                                   .arg(game.highest)
                             : QStringLiteral("Bonus numbers: %1 of 1..%2 each draw")
                                   .arg(game.bonusDrawn)
                                   .arg(game.bonusHighest));
}

void NumbersWindow::RecentCountEdited(const QString& text) {
    // An empty box or 0 is refused (it may be a number being typed): the
    // grid keeps its N and the box's tooltip says so.
    const std::optional<int> n = ParseRecentCount(text.toStdString());
    TellRefusal(recentEdit_, RecentCountRefusal(text.toStdString(), recentCount_));
    // Clearing a box that holds 5 and typing 5 again ends here: the empty text was refused, N
    // stayed 5, and nothing is rebuilt or saved.
    if (!n || *n == recentCount_) return;
    // Every accepted keystroke takes effect at once, so typing 25 into an emptied box rebuilds and
    // saves for 2 and then for 25.
    recentCount_ = *n;
    RebuildNumbers();
    // N is already in use by now, so a failed save is reported without taking it back.
    saveNotice_.Report(this, SaveRecentCount(settingsFile_, recentCount_), settingsFile_);
}

// The cases follow the order of the addTab calls in the constructor. The first tab holds two
// grids, and the bonus grid is chosen only while it has the focus.
StringGrid* NumbersWindow::ShownGrid() const {
    switch (tabs_->currentIndex()) {
        case 0:
            return bonusGrid_->isVisible() && bonusGrid_->hasFocus() ? bonusGrid_ : numbersGrid_;
        case 1:
            return pairsGrid_;
        default:
            return triplesGrid_;
    }
}

void NumbersWindow::GridDblClick(StringGrid* grid) {
    const int c = grid->SelectionLeft();
    const TextGrid shown = grid->ShownGrid();
    // Row 0 holds the headings, so the window's title becomes the heading of the copied column.
    setWindowTitle(QString::fromStdString(std::string(shown.Cell(c, 0))));
    SetClipboardText(CopyColumnText(shown, c, shown.RowCount() - 1));
}

void NumbersWindow::CopyAll1Click() {
    const TextGrid shown = ShownGrid()->ShownGrid();
    SetClipboardText(CopyAllText(shown, shown.RowCount() - 1));
}

void NumbersWindow::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu_->exec(event->globalPos());
}

}  // namespace analyzer
