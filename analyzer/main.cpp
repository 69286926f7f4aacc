#include "main.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "formutil.h"
#include "maingrid.h"
#include "notification.h"
#include "textfile.h"

namespace analyzer {
namespace {

// Designed outer size and control places, in pixels.
constexpr int kDesignedWidth = 561;  // client width of the 569-pixel window
constexpr int kDesignedHeight = 516;
constexpr int kRowHeight = 20;

}  // namespace

TForm1::TForm1(MainWindowSettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)) {
    SetDesignFont(this);
    resize(kDesignedWidth, kDesignedHeight);

    StringGrid1 = new StringGrid(MakeMainGrid(), kRowHeight, this);
    StringGrid1->setGeometry(0, 0, kDesignedWidth, 465);
    CheckBox_sort = new QCheckBox(QStringLiteral("Sorted"), this);
    CheckBox_sort->setGeometry(8, 496, 57, 17);
    CheckBox_sort->setChecked(true);
    Button_Table = new QPushButton(QStringLiteral("Table"), this);
    Button_Table->setGeometry(128, 480, 75, 25);
    Button_Table_2 = new QPushButton(QStringLiteral("Table 2"), this);
    Button_Table_2->setGeometry(224, 480, 75, 25);
    PopupMenu1 = new QMenu(this);
    CopyAll1 = PopupMenu1->addAction(QStringLiteral("Copy All"));

    connect(CheckBox_sort, &QCheckBox::clicked, this, &TForm1::CheckBox_sortClick);
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, &TForm1::StringGrid1DblClick);
    connect(CopyAll1, &QAction::triggered, this, &TForm1::CopyAll1Click);
    connect(Button_Table, &QPushButton::clicked, this, &TForm1::Button_TableClick);
    connect(Button_Table_2, &QPushButton::clicked, this, &TForm1::Button_Table_2Click);
    InstallKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetTableWindows(std::function<void()> showTable, std::function<void()> showTable2) {
    showTable_ = std::move(showTable);
    showTable2_ = std::move(showTable2);
}

void TForm1::PlaceWindow() {
    // Top of the primary screen, centred, full height less 20 (outer size).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize frameExtra = frameGeometry().size() - size();
    const int outerWidth = width() + frameExtra.width();
    const int outerHeight = screen.height() - 20;
    move((screen.width() - outerWidth) / 2, 0);
    resize(width(), outerHeight - frameExtra.height());
}

void TForm1::FormCreate() {
    PlaceWindow();
    const std::string drawFileName = DrawFileName();
    setWindowTitle(QStringLiteral("Dravix ") +
                   QString::fromStdString(drawFileName.substr(0, drawFileName.find('.'))));

    if (!settings_.commandLineFile) {
        LoadDrawFile(settings_.programFolder / drawFileName);
    } else if (std::error_code ec; std::filesystem::exists(*settings_.commandLineFile, ec)) {
        LoadDrawFile(*settings_.commandLineFile);
    }

    const std::string separator = QLocale::system().decimalPoint().toStdString();
    StringGrid1->Change([&](TextGrid& grid) {
        SetMainGridLayout(grid);
        WriteMeasures(Draws_, grid, separator);
    });

    if (settings_.listenForUpdates && !listener_) {
        listener_ = new common::UpdateListener([this](int game) { WndProc(game); }, this);
        if (!listener_->Listen()) {
            // Without a private socket folder the window works as before; it
            // only cannot hear of updates.
            delete listener_;
            listener_ = nullptr;
        }
    }
}

void TForm1::LoadDrawFile(const std::filesystem::path& path) {
    auto lines = common::ReadTextLines(path);
    if (!lines) {
        ShowMessage(this, QString::fromStdString(FileNotFoundMessage(path.string())));
        return;
    }
    std::string badLines;
    const std::vector<DrawLine> kept = KeepCorrectLines(*lines, badLines);
    if (!badLines.empty())
        ShowMessage(this, QString::fromStdString(IncorrectLinesMessage(badLines)));
    const bool sorted = CheckBox_sort->isChecked();
    StringGrid1->Change([&](TextGrid& grid) { FillDrawTable(kept, sorted, Draws_, grid); });
}

void TForm1::WndProc(int gameIndex) {
    if (gameIndex == 1) FormCreate();
}

void TForm1::CheckBox_sortClick() {
    CheckBox_sort->setEnabled(false);
    FormCreate();
    CheckBox_sort->setEnabled(true);
}

void TForm1::StringGrid1DblClick() {
    const int c = StringGrid1->SelectionLeft();
    setWindowTitle(QString::fromStdString(std::string(StringGrid1->Grid().Cell(c, 0))));
    SetClipboardText(CopyColumnText(StringGrid1->Grid(), c, Draws_.DrawCount));
}

void TForm1::CopyAll1Click() {
    SetClipboardText(CopyAllText(StringGrid1->Grid(), Draws_.DrawCount));
}

bool TForm1::FormKeyDown(QKeyEvent* event) {
    return ToggleMaximizedOnEsc(this, event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize() {
    const int h = OuterHeight(this);
    CheckBox_sort->move(CheckBox_sort->x(), h - 3 * CheckBox_sort->height());
    StringGrid1->setGeometry(0, 0, width(), h - 78);
    // 2.5 times the button's height, halves rounded to even (25 gives 62).
    const int buttonTop = h - static_cast<int>(std::nearbyint(2.5 * Button_Table->height()));
    Button_Table->move(Button_Table->x(), buttonTop);
    Button_Table_2->move(Button_Table_2->x(), buttonTop);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame's size is known only once the window is on screen: place it
    // again then, so that its outer size is what counts.
    if (!placedWithFrame_) {
        placedWithFrame_ = true;
        PlaceWindow();
    }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->exec(event->globalPos());
}

void TForm1::Button_TableClick() {
    if (showTable_) showTable_();
}

void TForm1::Button_Table_2Click() {
    if (showTable2_) showTable2_();
}

}  // namespace analyzer
