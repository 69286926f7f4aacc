// Printing through Qt Print Support: a grid over as many pages as it needs
// (the header row repeated on each), tickets one a line in large type, and a
// chart on a page of its own. The same painting serves the print dialog
// with its preview, and `dravix --print-to FILE.pdf`, which needs no
// printer.
//
//     QPrinter printer;
//     PrintGrid(printer, grid, drawCount, "Dravix 6x52");
//     PrintWithPreview(window, [&](QPrinter& p) { PrintGrid(p, grid, drawCount, title); });
//
// Needs a QGuiApplication (the offscreen platform will do).
#pragma once

#include <QPageLayout>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/textgrid.h"

class QPrinter;
class QWidget;

namespace analyzer {

struct ChartModel;

// A grid's pages: how many rows below the repeated header a page holds, and
// the pages rows 1 to lastRow take (at least 1: the header alone).
struct GridPages {
    int rowsPerPage = 1;
    int pages = 1;
};
// The page rows 0 to lastRow of a grid are printed on: landscape when its
// columns, each as wide as its widest text, are wider than a portrait page
// (they are narrowed to fit the page either way).
QPageLayout::Orientation GridOrientation(const TextGrid& grid, int lastRow);
// The layout PrintGrid uses on this printer: 8-point cells, the title line
// and the header row at the top of every page.
GridPages GridLayout(QPrinter& printer, const TextGrid& grid, int lastRow);
// Prints rows 0 to lastRow of the grid (row 0 the header) with the title and
// "page i of n" on each page; returns the pages printed.
int PrintGrid(QPrinter& printer, const TextGrid& grid, int lastRow, const QString& title);

// One printed ticket: its numbers, printed large, and a note in normal type
// beside them (Check's counts), possibly empty.
struct PrintedTicket {
    std::vector<int> numbers;
    std::string note;
};
// Tickets per page at the 20-point type of PrintTickets.
int TicketsPerPage(QPrinter& printer);
// Prints the tickets under the title, one a line; returns the pages printed.
int PrintTickets(QPrinter& printer, const QString& title,
                 const std::vector<PrintedTicket>& tickets);
// The tickets of a text of lines "n n n ...", each optionally followed by a
// TAB and its note (what `dravix --check` and `--generate` print); lines
// that hold no number are left out.
std::vector<PrintedTicket> TicketsOfText(std::string_view text);

// The tickets of a grid whose column 0 holds a ticket per row (Check's
// grid, the generated set): each other column as "header: value" in the
// note.
std::vector<PrintedTicket> TicketsOfGrid(const TextGrid& grid);

// Prints the chart on one page (landscape suits it), as wide as the page
// allows.
int PrintChart(QPrinter& printer, const ChartModel& model);

// Sets the printer to write a PDF file at path: A4 in the orientation.
void SetPdfOutput(QPrinter& printer, const std::filesystem::path& path,
                  QPageLayout::Orientation orientation);

// Prints into the PDF file at path (A4 in the orientation); false, with
// *error saying why, when it cannot be written.
bool PrintToPdf(const std::filesystem::path& path, QPageLayout::Orientation orientation,
                const std::function<int(QPrinter&)>& print, std::string* error = nullptr);

// "Print...": the print preview dialog over the window (the pages first in
// the orientation), whose print button sends them to the printer chosen.
void PrintWithPreview(QWidget* parent, QPageLayout::Orientation orientation,
                      const std::function<void(QPrinter&)>& print);

}  // namespace analyzer
