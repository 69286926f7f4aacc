/*
 * Turns strings and large counts into display text, makes preset table items, buttons and progress
 * bars, passes progress on to a widget's thread and asks for file names. Only two things carry
 * state from call to call: a reporter made by ProgressTo, which remembers when it last reported,
 * and TicketsFolder, which remembers the folder last used.
 */
#include "analyzer/gui/ticketsparts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "analyzer/gui/formutil.h"
#include "analyzer/gui/stringgrid.h"

namespace analyzer {

namespace {

// Progress is told at most this often.
constexpr auto kProgressStep = std::chrono::milliseconds(50);

}  // namespace

const QString kTicketsFilter = QStringLiteral("Tickets (*.txt);;All files (*)");
const QString kFiltersFilter = QStringLiteral("Filter sets (*.txt);;All files (*)");

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString Whole(uint64_t value) {
    return QLocale::system().toString(static_cast<qulonglong>(value));
}

// Rounds to the nearest whole number while the value fits 64 bits, so 1234.5 is shown as 1235;
// from there on, six significant digits.
QString Whole(long double value) {
    if (value < 18446744073709551615.0L) return Whole(static_cast<uint64_t>(value + 0.5L));
    return QLocale::system().toString(static_cast<double>(value), 'g', 6);
}

// Takes decimal digits only, at least one, as std::stoull throws on an empty string. Any 19-digit
// number fits uint64_t but a 20-digit one may not, so 20 digits are always grouped by hand: a
// separator goes where the digits left are a multiple of three, first after the second digit.
QString WholeText(const std::string& digits) {
    // Within 64 bits the locale's own grouping; beyond, groups of three.
    if (digits.size() <= 19) return Whole(static_cast<uint64_t>(std::stoull(digits)));
    const QLocale locale = QLocale::system();
    if (locale.numberOptions() & QLocale::OmitGroupSeparator) return Q(digits);
    const QString group = locale.groupSeparator();
    QString text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += group;
        text += QChar(digits[i]);
    }
    return text;
}

QString GameText(const Game& game) {
    return QString::fromUtf8(game.name.data(), static_cast<int>(game.name.size()));
}

std::shared_ptr<const TextGrid> Shared(TextGrid grid) {
    return std::make_shared<const TextGrid>(std::move(grid));
}

// Six numbers without a bonus give 17 * 6 + 20 = 122; five and one bonus number give 134.
int TicketWidth(const Game& game) {
    return 17 * (game.drawn + game.bonusDrawn) + (game.HasBonus() ? 12 : 0) + 20;
}

// The reporter may run on a worker thread: show is queued to the widget's own thread. The widget
// must outlive the calls, and these must not overlap, as the time is kept without a lock. Copies
// of the reporter share that time.
std::function<void(double)> ProgressTo(QObject* widget, std::function<void(double)> show) {
    auto last = std::make_shared<std::chrono::steady_clock::time_point>();
    return [widget, show = std::move(show), last](double done) {
        const auto now = std::chrono::steady_clock::now();
        // A report that comes too early is dropped, not delayed: of calls at 0, 30 and 60 ms, the
        // one at 30 is lost.
        if (now - *last < kProgressStep) return;
        *last = now;
        QMetaObject::invokeMethod(
            widget, [show, done] { show(done); }, Qt::QueuedConnection);
    };
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

void MarkRefused(QTableWidgetItem* item, bool refused) {
    if (refused) {
        // An item not yet placed in a table has no palette to ask, so a white background is
        // assumed.
        const QTableWidget* grid = item->tableWidget();
        item->setForeground(ErrorColour(grid ? grid->palette().color(QPalette::Base) : Qt::white));
    } else {
        // An empty value removes the item's own colour, and the view's normal text colour returns.
        item->setData(Qt::ForegroundRole, QVariant());
    }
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
    // Hidden explicitly, the bar stays so when its parent is shown.
    bar->hide();
    return bar;
}

void CopyColumnOnDoubleClick(StringGrid* grid) {
    QObject::connect(grid, &QAbstractItemView::doubleClicked, grid, [grid] {
        // The copy follows the order on screen, so a sorted column is copied as seen; the count
        // leaves out the header row.
        const TextGrid shown = grid->ShownGrid();
        SetClipboardText(CopyColumnText(shown, grid->SelectionLeft(), shown.RowCount() - 1));
    });
}

TicketsFolder::TicketsFolder(QString folder) : folder_(std::move(folder)) {
    if (folder_.isEmpty()) folder_ = QDir::homePath();
}

QString TicketsFolder::AskFile(QWidget* parent, Dialog dialog, const QString& title,
                               const QString& filter, const QString& suggestedName) {
    const QString path = dialog == Dialog::Open
                             ? QFileDialog::getOpenFileName(parent, title, folder_, filter)
                             : QFileDialog::getSaveFileName(
                                   parent, title, QDir(folder_).filePath(suggestedName), filter);
    // A cancelled dialog gives an empty path and leaves the folder as it was.
    if (!path.isEmpty()) folder_ = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace analyzer
