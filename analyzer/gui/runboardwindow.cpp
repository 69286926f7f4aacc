#include "analyzer/gui/runboardwindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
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
        CentreOn(this, nullptr);
    }
}

void RunBoardWindow::FitToBoard() {
    // As large as the whole board in the font shown: at the first show, and
    // when the "Next draw" column comes or goes; no larger than the screen's
    // available area, where the board scrolls inside the window.
    fitted_ = true;
    const int frame = 2 * grid_->frameWidth();
    resize(grid_->horizontalHeader()->length() + frame + 2,
           kGridTop + grid_->horizontalHeader()->height() + Rows() * kRowHeight + frame + 2);
    if (isVisible()) KeepOnScreen(this, screen());
}

void RunBoardWindow::Refresh() {
    if (isVisible()) Build();
}

void RunBoardWindow::Build() {
    std::optional<BoardNextDraw> next;
    if (const std::optional<int> slot = history_.AsOfSlot())
        next = NextDrawAfter(history_.Document(), *slot);
    const RunBoard board = BuildRunBoard(history_.Analysed(), history_.StateThresholds(), next);
    const bool fit = board.grid->ColCount() != grid_->Grid().ColCount() ||
                     board.grid->RowCount() != grid_->Grid().RowCount();
    grid_->SetGrid(board.grid);
    summaryLabel_->setText(QString::fromStdString(board.summary));
    if (fit && fitted_) FitToBoard();
    QStringList messages;
    for (const std::string& message : board.messages)
        messages << QString::fromStdString(message);
    messageLabel_->setText(messages.join(QStringLiteral("; ")));
}

void RunBoardWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    grid_->setGeometry(0, kGridTop, width(), std::max(0, height() - kGridTop));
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
