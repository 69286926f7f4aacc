/*
 * Runs a dialog around one text grid whose contents a subclass supplies. A show requested by the
 * program centres the window and then rebuilds the grid through BuildGrid, so the copy actions
 * read what the last such show built. How many rows they copy is asked of the main window at the
 * moment of copying, not taken from the grid.
 */
#include "tablewindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "formutil.h"
#include "main.h"

namespace analyzer {

namespace {
constexpr int kRowHeight = 20;
}

void CentreOnScreen(QWidget* window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window->frameGeometry().size();
    // On a 1920 wide screen an 800 wide window lands at x = 560; one larger than the screen gets a
    // negative position and overhangs both sides equally.
    window->move((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
}

TableWindow::TableWindow(TForm1& main, const TableWindowDesign& design, QWidget* parent)
    : QDialog(parent), main_(main) {
    setWindowTitle(QString::fromUtf8(design.caption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetDesignFont(this);
    resize(design.clientSize);

    // Two rows stand in until the first show, because BuildGrid is pure virtual here and can't be
    // called from this constructor.
    StringGrid1 = new StringGrid(TextGrid(design.columnCount, 2, 40), kRowHeight, this);
    StringGrid1->setGeometry(design.gridRect);
    Button_Stat = new QPushButton(QString::fromUtf8(design.statCaption), this);
    Button_Stat->setGeometry(8, 8, 75, 25);
    PopupMenu1 = new QMenu(this);
    CopyAll1 = PopupMenu1->addAction(QStringLiteral("Copy All"));

    connect(StringGrid1, &QAbstractItemView::doubleClicked, this,
            &TableWindow::StringGrid1DblClick);
    connect(CopyAll1, &QAction::triggered, this, &TableWindow::CopyAll1Click);
    connect(Button_Stat, &QPushButton::clicked, this, &TableWindow::Button_StatClick);
    InstallKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TableWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing; they must
    // neither move the window nor rebuild the grid.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormShow();
    }
}

void TableWindow::FormShow() {
    StringGrid1->Change([this](TextGrid& grid) { BuildGrid(grid); });
}

void TableWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TableWindow::FormResize() {
    // The grid keeps to the bottom edge, 70 pixels less high than the window.
    const int gridHeight = std::max(0, OuterHeight(this) - 70);
    // With an outer height of 500 and a client height of 470, the grid is 430 high and starts at y
    // = 40.
    StringGrid1->setGeometry(0, height() - gridHeight, width(), gridHeight);
}

bool TableWindow::FormKeyDown(QKeyEvent* event) {
    return ToggleMaximizedOnEsc(this, event);
}

void TableWindow::StringGrid1DblClick() {
    const int c = StringGrid1->SelectionLeft();
    setWindowTitle(QString::fromStdString(std::string(Grid().Cell(c, 0))));
    // The draw count serves as an inclusive last row, since row 0 is the header: 3 draws give four
    // lines.
    SetClipboardText(CopyColumnText(Grid(), c, main_.DrawCount()));
}

void TableWindow::CopyAll1Click() {
    SetClipboardText(CopyAllText(Grid(), main_.DrawCount()));
}

void TableWindow::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->exec(event->globalPos());
}

void TableWindow::Button_StatClick() {
    // Calling an empty std::function throws, so a click before SetStatWindow does nothing.
    if (showStat_) showStat_();
}

}  // namespace analyzer
