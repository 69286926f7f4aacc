#include "analyzer/gui/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "analyzer/core/drawfile.h"
#include "analyzer/gui/filewatch.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/gamesdialog.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/importdialog.h"
#include "analyzer/gui/printing.h"
#include "analyzer/gui/stringgrid.h"
#include "common/notify/notification.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

// The form design, in pixels: the client width of the window and a first
// height, replaced at once by the start-up step. Six buttons and the game
// selector at the designed 96-pixel step end at 779: the designed 561
// pixels are widened to hold them, with the 8-pixel margin of "Sorted" on
// the right.
namespace design {
constexpr int kClientWidth = 787;
constexpr int kClientHeight = 516;
constexpr int kRowHeight = 20;
constexpr QRect kGrid{0, 0, kClientWidth, 465};
constexpr QRect kSorted{8, 496, 57, 17};
constexpr QRect kTable{128, 480, 75, 25};
constexpr QRect kTable2{224, 480, 75, 25};
constexpr QRect kNumbers{320, 480, 75, 25};
// "Charts" beside "Numbers", and "Runs" beside "Charts", a button slot each.
constexpr int kButtonStep = kTable2.x() - kTable.x();
constexpr QRect kCharts{kNumbers.x() + kButtonStep, 480, 75, 25};
constexpr QRect kRuns{kCharts.x() + kButtonStep, 480, 75, 25};
// "Tickets" ends the row of buttons, the game selector beside it.
constexpr QRect kTickets{kRuns.x() + kButtonStep, 480, 75, 25};
constexpr QRect kGame{kTickets.x() + kButtonStep, 481, 75, 23};
// The as-of status line, between the grid and the buttons while shown (the
// grid gives up its height): the text, and "Latest" at the right edge.
constexpr int kStatusHeight = 26;
constexpr QSize kLatest{75, 22};
// The grid ends this far above the window's outer bottom edge.
constexpr int kBelowGrid = 78;
}  // namespace design

}  // namespace

MainWindow::MainWindow(MainWindowSettings settings, HistoryNotifier& history, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), history_(history) {
    setObjectName(QStringLiteral("TForm1"));
    SetDesignFont(this);
    resize(design::kClientWidth, design::kClientHeight);

    grid_ = new StringGrid(history_.Document().MainGrid(), design::kRowHeight, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setGeometry(design::kGrid);
    sortedCheck_ = new QCheckBox(QStringLiteral("Sorted"), this);
    sortedCheck_->setObjectName(QStringLiteral("CheckBox_sort"));
    sortedCheck_->setGeometry(design::kSorted);
    sortedCheck_->setChecked(true);
    tableButton_ = new QPushButton(QStringLiteral("Table"), this);
    tableButton_->setObjectName(QStringLiteral("Button_Table"));
    tableButton_->setGeometry(design::kTable);
    table2Button_ = new QPushButton(QStringLiteral("Table 2"), this);
    table2Button_->setObjectName(QStringLiteral("Button_Table_2"));
    table2Button_->setGeometry(design::kTable2);
    numbersButton_ = new QPushButton(QStringLiteral("Numbers"), this);
    numbersButton_->setObjectName(QStringLiteral("Button_numbers"));
    numbersButton_->setGeometry(design::kNumbers);
    chartsButton_ = new QPushButton(QStringLiteral("Charts"), this);
    chartsButton_->setObjectName(QStringLiteral("Button_charts"));
    chartsButton_->setGeometry(design::kCharts);
    runsButton_ = new QPushButton(QStringLiteral("Runs"), this);
    runsButton_->setObjectName(QStringLiteral("Button_runs"));
    runsButton_->setGeometry(design::kRuns);
    ticketsButton_ = new QPushButton(QStringLiteral("Tickets"), this);
    ticketsButton_->setObjectName(QStringLiteral("Button_tickets"));
    ticketsButton_->setGeometry(design::kTickets);
    gameCombo_ = new QComboBox(this);
    gameCombo_->setObjectName(QStringLiteral("ComboBox_game"));
    gameCombo_->setGeometry(design::kGame);
    gameCombo_->setToolTip(QStringLiteral("The game: its draw file in the data folder"));
    FillGameCombo();
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    copyAllAction_ = popupMenu_->addAction(QStringLiteral("Copy All"));
    copyAllAction_->setObjectName(QStringLiteral("CopyAll1"));
    asOfAction_ = popupMenu_->addAction(QStringLiteral("Analyse as of this draw"));
    asOfAction_->setObjectName(QStringLiteral("AnalyseAsOf1"));
    popupMenu_->addSeparator();
    // The window's own shortcuts: the actions belong to it as well as to
    // the menu.
    openAction_ = popupMenu_->addAction(QStringLiteral("Open..."));
    openAction_->setObjectName(QStringLiteral("Open1"));
    openAction_->setShortcut(QKeySequence::Open);
    reloadAction_ = popupMenu_->addAction(QStringLiteral("Reload"));
    reloadAction_->setObjectName(QStringLiteral("Reload1"));
    reloadAction_->setShortcut(QKeySequence(Qt::Key_F5));
    printAction_ = popupMenu_->addAction(QStringLiteral("Print..."));
    printAction_->setObjectName(QStringLiteral("Print1"));
    printAction_->setShortcut(QKeySequence::Print);
    for (QAction* action : {openAction_, reloadAction_, printAction_}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    watcher_ = new DrawFileWatcher(this);
    importAction_ = popupMenu_->addAction(QStringLiteral("Import..."));
    importAction_->setObjectName(QStringLiteral("Import1"));
    asOfLabel_ = new QLabel(this);
    asOfLabel_->setObjectName(QStringLiteral("Label_asOf"));
    asOfLabel_->hide();
    latestButton_ = new QPushButton(QStringLiteral("Latest"), this);
    latestButton_->setObjectName(QStringLiteral("Button_latest"));
    latestButton_->resize(design::kLatest);
    latestButton_->hide();
    setTabOrder(grid_, sortedCheck_);
    setTabOrder(sortedCheck_, tableButton_);
    setTabOrder(tableButton_, table2Button_);
    setTabOrder(table2Button_, numbersButton_);
    setTabOrder(numbersButton_, chartsButton_);
    setTabOrder(chartsButton_, runsButton_);
    setTabOrder(runsButton_, ticketsButton_);
    setTabOrder(ticketsButton_, gameCombo_);
    setTabOrder(gameCombo_, latestButton_);

    connect(sortedCheck_, &QCheckBox::clicked, this, &MainWindow::CheckBox_sortClick);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &MainWindow::StringGrid1DblClick);
    connect(copyAllAction_, &QAction::triggered, this, &MainWindow::CopyAll1Click);
    connect(importAction_, &QAction::triggered, this, &MainWindow::ImportClick);
    connect(tableButton_, &QPushButton::clicked, this, [this] {
        if (showTable_) showTable_();
    });
    connect(table2Button_, &QPushButton::clicked, this, [this] {
        if (showTable2_) showTable2_();
    });
    connect(numbersButton_, &QPushButton::clicked, this, [this] {
        if (showNumbers_) showNumbers_();
    });
    connect(chartsButton_, &QPushButton::clicked, this, [this] {
        if (showCharts_) showCharts_();
    });
    connect(runsButton_, &QPushButton::clicked, this, [this] {
        if (showRuns_) showRuns_();
    });
    connect(ticketsButton_, &QPushButton::clicked, this, [this] {
        if (showTickets_) showTickets_();
    });
    connect(gameCombo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(comboGames_.size())) {
            ComboBox_gameChange(*comboGames_[static_cast<size_t>(index)]);
        } else {
            EditGames();
        }
    });
    connect(asOfAction_, &QAction::triggered, this, [this] {
        if (menuSlot_) history_.SetAsOf(*menuSlot_);
    });
    connect(latestButton_, &QPushButton::clicked, &history_, &HistoryNotifier::ClearAsOf);
    connect(openAction_, &QAction::triggered, this, &MainWindow::Open1Click);
    connect(reloadAction_, &QAction::triggered, this, &MainWindow::FormCreate);
    connect(printAction_, &QAction::triggered, this, &MainWindow::Print1Click);
    // The file changed on disk: reloaded as the update notification does.
    connect(watcher_, &DrawFileWatcher::changed, this, &MainWindow::FormCreate);
    connect(&history_, &HistoryNotifier::loaded, this, &MainWindow::ShowGrid);
    connect(&history_, &HistoryNotifier::asOfChanged, this, &MainWindow::ShowAsOf);
    InstallKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
    BuildControlRow();
    UpdateMinimumSize();

    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::SetTableWindows(std::function<void()> showTable,
                                 std::function<void()> showTable2) {
    showTable_ = std::move(showTable);
    showTable2_ = std::move(showTable2);
}

void MainWindow::SetRunsWindow(std::function<void()> showRuns) {
    showRuns_ = std::move(showRuns);
}

void MainWindow::BuildControlRow() {
    // The designed places as the layout's preferred ones: "Sorted" at the
    // left margin, each button and the selector a designed button slot
    // apart, and the room beyond the selector left free. In a narrower
    // window the gaps close first, then the buttons narrow down to their
    // texts.
    constexpr int kMargin = 8;
    const auto gap = [](int width) {
        return new QSpacerItem(width, 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    };
    const auto fitting = [](QPushButton* button, int designed) {
        // As designed where its text fits; narrower in a narrow window, down
        // to its text.
        const int text = button->fontMetrics().horizontalAdvance(button->text()) + 16;
        button->setMinimumWidth(std::min(designed, text));
        button->setMaximumWidth(std::max(designed, text));
        button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
    };
    controlRow_ = std::make_unique<QHBoxLayout>();
    controlRow_->setContentsMargins(kMargin, 0, kMargin, 0);
    controlRow_->setSpacing(0);
    sortedCheck_->setFixedWidth(design::kSorted.width());
    controlRow_->addWidget(sortedCheck_);
    controlRow_->addItem(gap(design::kTable.x() - design::kSorted.right() - 1));
    QWidget* const row[] = {tableButton_, table2Button_,  numbersButton_, chartsButton_,
                            runsButton_,  ticketsButton_, gameCombo_};
    for (QWidget* w : row) {
        if (w != tableButton_)
            controlRow_->addItem(gap(design::kButtonStep - design::kTable.width()));
        // The game selector keeps the width FillGameCombo gave it.
        if (auto* button = qobject_cast<QPushButton*>(w)) fitting(button, design::kTable.width());
        controlRow_->addWidget(w);
    }
    controlRow_->addStretch(1);
}

void MainWindow::FitToGrid() {
    // The columns' total width, the grid's frame and its vertical scroll
    // bar: every column in view.
    const int needed = grid_->horizontalHeader()->length() + 2 * grid_->frameWidth() +
                       grid_->verticalScrollBar()->sizeHint().width();
    if (needed == fittedGridWidth_) return;
    fittedGridWidth_ = needed;
    if (width() < needed) PlaceWindow();
}

void MainWindow::PlaceWindow() {
    // Top of the primary screen, centred, full height less 20 (outer size),
    // within the screen's available area: beside a panel, never under it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    placedFrame_ = frameGeometry().size() - size();
    const int outerHeight = std::min(screen->geometry().height() - 20, area.height());
    // As wide as it is, or as the grid's columns need (FitToGrid).
    const int outerWidth =
        std::min(std::max(width(), fittedGridWidth_) + placedFrame_.width(), area.width());
    resize(outerWidth - placedFrame_.width(), outerHeight - placedFrame_.height());
    const QSize outer = size() + placedFrame_;  // the minimum size may keep it larger
    const QRect centred((area.width() - outer.width()) / 2 + area.left(), area.top(), outer.width(),
                        outer.height());
    move(PlaceInside(centred, area).topLeft());
}

void MainWindow::PlaceAgainIfFrameChanged() {
    // A window manager frames the window only after it is first shown, and
    // tells the frame's size later still: place the window again from the
    // real frame as soon as it is known. A maximised window is the window
    // manager's to place.
    if (!isVisible() || windowState() != Qt::WindowNoState) return;
    if (frameGeometry().size() - size() != placedFrame_) PlaceWindow();
}

void MainWindow::FormCreate() {
    PlaceWindow();
    const Game& game = *settings_.game;
    setWindowTitle(QStringLiteral("Dravix ") + QString::fromStdString(game.name));

    // A file named on the command line that is not there is told as any
    // other: an empty window without a word would look like a file of no
    // draws.
    const std::filesystem::path path = DrawFilePath();
    // Taken before the read: a change while it reads is seen afterwards.
    const FileStamp before = StampOf(path);
    const LoadReport report = history_.Load(game, path, sortedCheck_->isChecked());
    watcher_->Watch(path, before);
    for (const std::string& message : report.messages)
        ShowMessage(this, QString::fromStdString(message));

    if (settings_.listenForUpdates && !listener_) {
        listener_ = new common::UpdateListener(
            [this](const std::string& gameName) { WndProc(gameName); }, this);
        if (!listener_->Listen()) {
            // Without a private socket folder the window works as before; it
            // only cannot hear of updates.
            delete listener_;
            listener_ = nullptr;
        }
    }
}

void MainWindow::ShowGrid() {
    grid_->SetGrid(history_.Document().MainGrid());
    FitToGrid();
    ShowAsOf();
}

void MainWindow::ShowAsOf() {
    const std::optional<int> slot = history_.AsOfSlot();
    grid_->SetGreyedRows(slot.value_or(0));
    if (slot) {
        const History& document = history_.Document();
        asOfLabel_->setText(
            QStringLiteral("As of draw %1 (%2)")
                .arg(QString::fromStdString(std::string(document.DrawNumber(*slot))),
                     QString::fromStdString(std::string(document.Date(*slot)))));
    }
    if (asOfLabel_->isHidden() == slot.has_value()) {
        asOfLabel_->setVisible(slot.has_value());
        latestButton_->setVisible(slot.has_value());
    }
    FormResize();
}

void MainWindow::WndProc(const std::string& gameName) {
    // Game names are unique: an operator game's and a user's game's alike.
    if (gameName == settings_.game->name) FormCreate();
}

void MainWindow::WndProc(int gameIndex) {
    if (const common::Game* game = common::OperatorGame(gameIndex)) WndProc(game->name);
}

void MainWindow::FillGameCombo() {
    comboGames_ = settings_.games.All();
    if (std::find(comboGames_.begin(), comboGames_.end(), settings_.game) == comboGames_.end())
        comboGames_.push_back(settings_.game);
    const QSignalBlocker quiet(gameCombo_);
    gameCombo_->clear();
    for (const Game* game : comboGames_)
        gameCombo_->addItem(QString::fromStdString(game->name));
    gameCombo_->addItem(QStringLiteral("Games..."));
    const auto at = std::find(comboGames_.begin(), comboGames_.end(), settings_.game);
    gameCombo_->setCurrentIndex(static_cast<int>(at - comboGames_.begin()));
    // As wide as designed, or as the longest name of a game beyond the
    // operator's needs (a user's game "Lotto 6aus49"), up to 200 pixels; the
    // list that drops down is as wide as its items anyway.
    constexpr int kMostWidth = 200;
    int widest = 0;
    for (const Game* game : comboGames_) {
        if (game->IsOperatorGame()) continue;
        widest = std::max(widest, gameCombo_->fontMetrics().horizontalAdvance(
                                      QString::fromStdString(game->name)));
    }
    // Fixed so: the row's layout gives it that width at any window width.
    gameCombo_->setFixedWidth(std::clamp(widest + 36, design::kGame.width(), kMostWidth));
    if (controlRow_) {
        controlRow_->invalidate();
        FormResize();
    }
}

void MainWindow::EditGames() {
    // The selector names the window's game while the dialog is open.
    FillGameCombo();
    GamesDialog dialog(settings_.programFolder, settings_.games.UserGames(), this);
    dialog.Select(settings_.game->name);
    dialog.exec();
    settings_.games = GameRegistry(dialog.UserGames());
    // A game renamed away keeps the window's document until another is
    // chosen; the selector names the new name when the game is still there.
    if (const Game* same = dialog.RenamedGame(*settings_.game, settings_.games)) {
        settings_.game = same;
        settings_.commandLineFile.reset();
        FillGameCombo();
        UpdateMinimumSize();
        FormCreate();
        return;
    }
    FillGameCombo();
    UpdateMinimumSize();
}

void MainWindow::ImportClick() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import a history"), QString(),
        QStringLiteral("Histories (*.csv *.txt *.json *.tsv);;All files (*)"));
    if (!file.isEmpty()) ImportFile(file.toStdString());
}

void MainWindow::ImportFile(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = common::ReadFileBytes(file);
    if (!bytes) {
        QMessageBox::warning(
            this, windowTitle(),
            QString::fromStdString("Error - file " + file.string() + " not found!"));
        return;
    }
    ImportDialog dialog(file, *bytes, settings_.programFolder, settings_.games, *settings_.game,
                        this);
    if (dialog.exec() != QDialog::Accepted) return;
    std::string error;
    settings_.games = LoadGameRegistry(settings_.programFolder, &error);
    if (const Game* game = settings_.games.Find(dialog.ImportedGame())) settings_.game = game;
    settings_.commandLineFile.reset();  // the game's own draw file, just written
    FillGameCombo();
    FormCreate();
}

void MainWindow::ComboBox_gameChange(const Game& game) {
    if (&game == settings_.game) {
        FillGameCombo();
        return;
    }
    settings_.game = &game;
    settings_.commandLineFile.reset();  // the game's own draw file from now on
    FillGameCombo();
    FormCreate();
}

std::filesystem::path MainWindow::DrawFilePath() const {
    return settings_.commandLineFile.value_or(settings_.programFolder /
                                              DrawFileName(*settings_.game));
}

void MainWindow::OpenDrawFile(const std::filesystem::path& path) {
    if (const std::string why = DrawFileGameError(nullptr, path, settings_.games); !why.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(why));
        return;
    }
    if (const Game* game = GameOfDrawFile(path, settings_.games)) settings_.game = game;
    settings_.commandLineFile = path;
    FillGameCombo();
    FormCreate();
}

void MainWindow::Open1Click() {
    const QString folder = QString::fromStdString(DrawFilePath().parent_path().string());
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open a draw file"), folder,
                                     QStringLiteral("Draw files (*.txt);;All files (*)"));
    if (!chosen.isEmpty()) OpenDrawFile(chosen.toStdString());
}

void MainWindow::Print1Click() {
    const std::shared_ptr<const TextGrid> grid = history_.Document().MainGrid();
    const int lastRow = history_.Document().DrawCount();
    const QString title = QStringLiteral("Dravix %1: %2")
                              .arg(QString::fromUtf8(settings_.game->name.data(),
                                                     static_cast<int>(settings_.game->name.size())),
                                   QString::fromStdString(MessagePath(DrawFilePath())));
    PrintWithPreview(
        this, GridOrientation(*grid, lastRow),
        [grid, lastRow, title](QPrinter& printer) { PrintGrid(printer, *grid, lastRow, title); });
}

void MainWindow::CheckBox_sortClick() {
    sortedCheck_->setEnabled(false);
    FormCreate();
    sortedCheck_->setEnabled(true);
}

void MainWindow::StringGrid1DblClick() {
    const int c = grid_->SelectionLeft();
    setWindowTitle(QString::fromStdString(std::string(grid_->Grid().Cell(c, 0))));
    SetClipboardText(CopyColumnText(grid_->Grid(), c, history_.Document().DrawCount()));
}

void MainWindow::CopyAll1Click() {
    SetClipboardText(CopyAllText(grid_->Grid(), history_.Document().DrawCount()));
}

bool MainWindow::FormKeyDown(QKeyEvent* event) {
    return ToggleMaximizedOnEsc(this, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
    PlaceAgainIfFrameChanged();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    PlaceAgainIfFrameChanged();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    PlaceAgainIfFrameChanged();
}

void MainWindow::UpdateMinimumSize() {
    // Wide enough for the row of controls at their narrowest (the
    // buttons' texts, with the designed margin of 8 pixels on each side),
    // and for the as-of line's text beside "Latest"; high enough for the
    // strip below the grid and a grid that shows its header and a few rows.
    constexpr int kMargin = 8;
    constexpr int kGridRows = 3;
    int right = controlRow_ ? controlRow_->minimumSize().width() - kMargin : 0;
    const bool asOf = !asOfLabel_->isHidden();
    if (asOf) {
        right = std::max(
            right, kMargin + asOfLabel_->sizeHint().width() + 2 * kMargin + latestButton_->width());
    }
    const int gridHeight = grid_->horizontalHeader()->height() + kGridRows * design::kRowHeight +
                           2 * grid_->frameWidth() +
                           grid_->horizontalScrollBar()->sizeHint().height();
    const int outerHeight = gridHeight + (asOf ? design::kStatusHeight : 0) + design::kBelowGrid;
    const QSize minimum(right + kMargin, outerHeight - (OuterHeight(this) - height()));
    if (minimumSize() != minimum) setMinimumSize(minimum);
}

void MainWindow::FormResize() {
    UpdateMinimumSize();
    const int h = OuterHeight(this);
    sortedCheck_->move(sortedCheck_->x(), h - 3 * sortedCheck_->height());
    const int status = asOfLabel_->isHidden() ? 0 : design::kStatusHeight;
    grid_->setGeometry(0, 0, width(), h - design::kBelowGrid - status);
    if (status > 0) {
        const int top = grid_->geometry().bottom() + 1 + (status - design::kLatest.height()) / 2;
        latestButton_->move(width() - design::kLatest.width() - 8, top);
        asOfLabel_->setGeometry(8, top, latestButton_->x() - 16, design::kLatest.height());
    }
    // 2.5 times the button's height, halves rounded to even (25 gives 62).
    const int buttonTop = h - static_cast<int>(std::nearbyint(2.5 * tableButton_->height()));
    // Across the window the row's layout places them; down it, the rules.
    const int sortedTop = sortedCheck_->y();
    const int buttonHeight = tableButton_->height();
    const int comboHeight = gameCombo_->height();
    controlRow_->setGeometry(QRect(0, buttonTop, width(), buttonHeight));
    sortedCheck_->setGeometry(sortedCheck_->x(), sortedTop, sortedCheck_->width(),
                              design::kSorted.height());
    for (QPushButton* b :
         {tableButton_, table2Button_, numbersButton_, chartsButton_, runsButton_, ticketsButton_})
        b->setGeometry(b->x(), buttonTop, b->width(), buttonHeight);
    gameCombo_->setGeometry(gameCombo_->x(), buttonTop + 1, gameCombo_->width(), comboHeight);
}

std::optional<int> MainWindow::DrawSlotAt(const QContextMenuEvent& event) const {
    int row = -1;
    if (event.reason() == QContextMenuEvent::Mouse) {
        const QPoint at = grid_->viewport()->mapFromGlobal(event.globalPos());
        if (grid_->viewport()->rect().contains(at)) row = grid_->rowAt(at.y());
    } else if (grid_->currentIndex().isValid()) {
        row = grid_->currentIndex().row();
    }
    if (row < 0 || row >= history_.Document().DrawCount()) return std::nullopt;
    return row;
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    menuSlot_ = DrawSlotAt(*event);
    asOfAction_->setEnabled(menuSlot_.has_value());
    popupMenu_->exec(event->globalPos());
}

}  // namespace analyzer
