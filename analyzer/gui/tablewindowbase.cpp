/*
 * Shows one statistics grid in a window with a button, a popup menu and copying to the clipboard.
 * The constructor builds the controls around a placeholder grid; a show then loads the analysed
 * document's grid, widens the window to fit and centres it. Each resize lays the grid out again.
 */
#include "analyzer/gui/tablewindowbase.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/stringgrid.h"

namespace analyzer {

namespace {
constexpr int kRowHeight = 20;
constexpr QRect kStatButton{8, 8, 75, 25};
}  // namespace

TableWindowBase::TableWindowBase(const HistoryNotifier& history, const TableWindowDesign& design,
                                 QWidget* parent)
    : QDialog(parent), history_(history), which_(design.grid) {
    setObjectName(QString::fromUtf8(design.objectName));
    setWindowTitle(QString::fromUtf8(design.caption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetDesignFont(this);
    // The window is still hidden, so Qt holds the resize event back until the show, when grid_
    // exists for FormResize to place.
    resize(design.clientSize);

    // Empty until the first show builds it.
    const int columns = StatisticsColumnCount(history_.GameOf(), which_);
    // StringGrid reads its grid while being constructed, so it needs a real one: a header row and
    // one blank row.
    grid_ = new StringGrid(std::make_shared<const TextGrid>(columns, 2, kTableDefaultColWidth),
                           kRowHeight, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setGeometry(design.gridRect);
    statButton_ = new QPushButton(QString::fromUtf8(design.statCaption), this);
    statButton_->setObjectName(QStringLiteral("Button_Stat"));
    statButton_->setGeometry(kStatButton);
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    copyAllAction_ = popupMenu_->addAction(QStringLiteral("Copy All"));
    copyAllAction_->setObjectName(QStringLiteral("CopyAll1"));
    setTabOrder(grid_, statButton_);

    connect(grid_, &QAbstractItemView::doubleClicked, this, &TableWindowBase::StringGrid1DblClick);
    connect(copyAllAction_, &QAction::triggered, this, &TableWindowBase::CopyAll1Click);
    // Tested at the click, since SetStatWindow can only come after construction and calling an
    // empty std::function throws.
    connect(statButton_, &QPushButton::clicked, this, [this] {
        if (showStat_) showStat_();
    });
    InstallKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TableWindowBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimised, and must
    // not swap the grid or undo the user's sizing. The order matters: the width needed depends on
    // the new columns, the centring on the new width.
    if (!event->spontaneous()) {
        FormShow();
        FitToGrid();
        CentreOn(this, nullptr);
    }
}

void TableWindowBase::FitToGrid() {
    // Wide enough for every column and the vertical scroll bar, as far as
    // the screen's available area allows: never narrower than designed.
    const int needed = grid_->horizontalHeader()->length() + 2 * grid_->frameWidth() +
                       grid_->verticalScrollBar()->sizeHint().width();
    if (width() >= needed) return;
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // The available area must hold the window's frame too, while resize() sets the width without
    // it.
    const int room = shown->availableGeometry().width() - FrameSize(this).width();
    resize(std::min(needed, room), height());
}

void TableWindowBase::FormShow() {
    grid_->SetGrid(history_.Analysed().Grid(which_));
}

void TableWindowBase::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

// With a client height of 400 and an outer height of 430, the grid is 360 high and starts at 40.
void TableWindowBase::FormResize() {
    // The grid keeps to the bottom edge, 70 pixels less high than the window.
    const int gridHeight = std::max(0, OuterHeight(this) - 70);
    grid_->setGeometry(0, height() - gridHeight, width(), gridHeight);
}

bool TableWindowBase::FormKeyDown(QKeyEvent* event) {
    return ToggleMaximizedOnEsc(this, event);
}

void TableWindowBase::StringGrid1DblClick() {
    // With several columns selected, the leftmost counts.
    const int c = grid_->SelectionLeft();
    setWindowTitle(QString::fromStdString(std::string(grid_->Grid().Cell(c, 0))));
    SetClipboardText(CopyColumnText(grid_->Grid(), c, history_.Analysed().DrawCount()));
}

void TableWindowBase::CopyAll1Click() {
    SetClipboardText(CopyAllText(grid_->Grid(), history_.Analysed().DrawCount()));
}

// A right-click on the grid arrives here too, because the table view leaves the event to its
// parent.
void TableWindowBase::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu_->exec(event->globalPos());
}

}  // namespace analyzer
