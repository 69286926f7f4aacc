#include "analyzer/gui/runboardwindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>

#include "analyzer/gui/formutil.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/stringgrid.h"

namespace analyzer {

namespace {
constexpr int kRowHeight = 20;
constexpr int kGridTop = 38;
constexpr int kClientWidth = 820;
// The summary of the back-test and the messages share the line above the
// grid: a document as of a draw has draws, so no cell without an integer.
constexpr QRect kMessage{8, 12, 800, 17};
}  // namespace

RunBoardWindow::RunBoardWindow(const HistoryNotifier& history, QWidget* parent)
    : QDialog(parent), history_(history) {
    setObjectName(QStringLiteral("TForm_Runs"));
    setWindowTitle(QStringLiteral("Run board"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetDesignFont(this);
    resize(kClientWidth, kGridTop + (RunBoardRows(history_.GameOf()) + 1) * kRowHeight + 4);

    grid_ =
        new StringGrid(std::make_shared<const TextGrid>(kRunBoardColumns, 2, 60), kRowHeight, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->EnableSorting();
    messageLabel_ = new QLabel(this);
    messageLabel_->setObjectName(QStringLiteral("Label_message"));
    messageLabel_->setGeometry(kMessage);
    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("Label_summary"));
    summaryLabel_->setGeometry(kMessage);
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    copyAllAction_ = popupMenu_->addAction(QStringLiteral("Copy All"));
    copyAllAction_->setObjectName(QStringLiteral("CopyAll1"));

    connect(grid_, &QAbstractItemView::doubleClicked, this, &RunBoardWindow::StringGrid1DblClick);
    connect(copyAllAction_, &QAction::triggered, this, &RunBoardWindow::CopyAll1Click);
    connect(&history_, &HistoryNotifier::reloaded, this, &RunBoardWindow::Refresh);
    connect(&history_, &HistoryNotifier::thresholdsChanged, this, &RunBoardWindow::Refresh);
    InstallKeyPreview(this, [this](QKeyEvent* e) { return ToggleMaximizedOnEsc(this, e); });
}

void RunBoardWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        Build();
        if (!fitted_) FitToBoard();
        PlaceBesideMain(this, parentWidget());
    }
}

void RunBoardWindow::FitToBoard() {
    // As large as the whole board in the font shown: at the first show, and
    // when the "Next draw" column or the line above the board comes or
    // goes; no larger than the screen's available area, where the board
    // scrolls inside the window (the scroll bar's room added, so that a
    // board cut across keeps every row in view).
    fitted_ = true;
    const int frame = 2 * grid_->frameWidth();
    int w = grid_->horizontalHeader()->length() + frame + 2;
    int h = GridTop() + grid_->horizontalHeader()->height() + Rows() * kRowHeight + frame + 2;
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize room = shown->availableGeometry().size() - FrameSize(this);
    if (w > room.width()) h += grid_->horizontalScrollBar()->sizeHint().height();
    if (h > room.height()) w += grid_->verticalScrollBar()->sizeHint().width();
    resize(w, h);
    if (isVisible()) KeepOnScreen(this, shown);
}

int RunBoardWindow::GridTop() const {
    // The line above the board only while it has something to say.
    return summaryLabel_->text().isEmpty() && messageLabel_->text().isEmpty() ? 0 : kGridTop;
}

void RunBoardWindow::Refresh() {
    if (isVisible()) Build();
}

void RunBoardWindow::Build() {
    std::optional<BoardNextDraw> next;
    if (const std::optional<int> slot = history_.AsOfSlot())
        next = NextDrawAfter(history_.Document(), *slot);
    const RunBoard board = BuildRunBoard(history_.Analysed(), history_.StateThresholds(), next);
    const int top = GridTop();
    bool fit = board.grid->ColCount() != grid_->Grid().ColCount() ||
               board.grid->RowCount() != grid_->Grid().RowCount();
    grid_->SetGrid(board.grid);
    summaryLabel_->setText(QString::fromStdString(board.summary));
    QStringList messages;
    for (const std::string& message : board.messages)
        messages << QString::fromStdString(message);
    messageLabel_->setText(messages.join(QStringLiteral("; ")));
    fit = fit || GridTop() != top;
    LayOut();
    if (fit && fitted_) FitToBoard();
}

void RunBoardWindow::LayOut() {
    const QRect line(kMessage.left(), kMessage.top(), std::max(0, width() - 2 * kMessage.left()),
                     kMessage.height());
    messageLabel_->setGeometry(line);
    summaryLabel_->setGeometry(line);
    const int top = GridTop();
    grid_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void RunBoardWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void RunBoardWindow::StringGrid1DblClick() {
    SetClipboardText(CopyColumnText(grid_->ShownGrid(), grid_->SelectionLeft(), Rows()));
}

void RunBoardWindow::CopyAll1Click() {
    SetClipboardText(CopyAllText(grid_->ShownGrid(), Rows()));
}

int RunBoardWindow::Rows() const {
    return RunBoardRows(history_.GameOf());
}

void RunBoardWindow::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu_->exec(event->globalPos());
}

}  // namespace analyzer
