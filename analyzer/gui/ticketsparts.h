// What the tabs of the "Tickets" window share: the design's row height and
// ticket widths, the controls they make alike (buttons that open no dialog
// on Return, thin progress bars), progress told from a counting thread, and
// the folder their file dialogs start in.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "analyzer/core/game.h"
#include "analyzer/core/textgrid.h"

class QObject;
class QProgressBar;
class QPushButton;
class QTableWidgetItem;
class QWidget;

namespace analyzer {

class StringGrid;

inline constexpr int kTicketsRowHeight = 20;

QString Q(const std::string& text);
// A count with the system's digit groups.
QString Whole(uint64_t value);
// A count of combinations: whole below 2^64, else in powers of ten.
QString Whole(long double value);
// A whole number of any size, given in decimal digits, with the system's
// digit groups.
QString WholeText(const std::string& digits);
QString GameText(const Game& game);
std::shared_ptr<const TextGrid> Shared(TextGrid grid);

// A column of tickets: as wide as a ticket of the game in the design font
// (two digits and a space a number, and the "+" before bonus numbers) and a
// margin.
int TicketWidth(const Game& game);

// Reports progress from a counting thread to the widget, at most every
// 50 ms.
std::function<void(double)> ProgressTo(QObject* widget, std::function<void(double)> show);

QTableWidgetItem* ReadOnlyItem(const QString& text);
// A cell in the error colour of its grid while refused, else in the
// palette's own text colour (no colour of its own: an invalid colour would
// paint black, unreadable on a dark palette).
void MarkRefused(QTableWidgetItem* item, bool refused);
QPushButton* Button(const QString& text, const char* name, QWidget* parent);
QProgressBar* Progress(const char* name, QWidget* parent);

// Double-clicking a grid copies the column clicked, as the other windows' grids.
void CopyColumnOnDoubleClick(StringGrid* grid);

// The folder the tabs' file dialogs start in; it follows the files chosen.
class TicketsFolder {
  public:
    explicit TicketsFolder(QString folder);

    // The file a file dialog of the folder asks for; empty when none was
    // chosen.
    enum class Dialog { Open, Save };
    QString AskFile(QWidget* parent, Dialog dialog, const QString& title, const QString& filter,
                    const QString& suggestedName = {});

  private:
    QString folder_;
};

extern const QString kTicketsFilter;
extern const QString kFiltersFilter;

}  // namespace analyzer
