/*
 * Paints grids, ticket lists and charts onto a QPrinter, and turns ticket text or ticket grids
 * into the PrintedTicket records the ticket painter takes. Page measuring goes through the small
 * helpers, which work in the printer's device pixels, so paper size, orientation and resolution
 * must be set on the printer before a layout or paint function runs. Each paint function opens its
 * own QPainter and returns a page count, where 0 means the painter could not begin. PrintToPdf
 * uses that count to decide whether the new file replaces the old one, while PrintWithPreview
 * passes the painting to a dialog.
 */
#include "analyzer/gui/printing.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "analyzer/core/chartdata.h"
#include "analyzer/gui/chartview.h"

namespace analyzer {
namespace {

// Type sizes in points. Line heights, and through them the rows and tickets on a page, follow from
// these, so a change here moves the page breaks.
constexpr double kCellPoints = 8;
constexpr double kTicketPoints = 20;
constexpr double kTitlePoints = 11;

QFont PrintFont(double points, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The hint lets Qt choose another sans serif face where the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString Cell(const TextGrid& grid, int col, int row) {
    const std::string_view text = TrimCell(grid.Cell(col, row));
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The page's printable area in device pixels.
QRectF PageArea(QPrinter& printer) {
    // The rectangle carries its offset from the paper's edge. Callers take only its size, since
    // the painter's origin already lies at the corner of the printable area.
    return printer.pageLayout().paintRectPixels(printer.resolution());
}

// Line heights in device pixels.
double LineHeight(QPrinter& printer, double points) {
    // Passing the printer gives metrics at its resolution instead of the screen's; the factor adds
    // a quarter of the font's height as line spacing.
    return QFontMetricsF(PrintFont(points), &printer).height() * 1.25;
}

// Each column as wide as its widest text (the header in bold) in the
// metrics, and the cell's padding on both sides.
std::vector<double> NaturalWidths(const TextGrid& grid, int rows, const QFontMetricsF& cell,
                                  const QFontMetricsF& header, double pad) {
    // The widths come out in the units of the metrics passed: tenths of a point for
    // GridOrientation, device pixels for PrintGrid. Row 0 is measured apart because it is printed
    // in bold, and rows is the last row included.
    std::vector<double> widths(static_cast<size_t>(grid.ColCount()), 0);
    for (int c = 0; c < grid.ColCount(); ++c) {
        double width = header.horizontalAdvance(Cell(grid, c, 0));
        for (int row = 1; row <= rows; ++row)
            width = std::max(width, cell.horizontalAdvance(Cell(grid, c, row)));
        widths[static_cast<size_t>(c)] = width + 2 * pad;
    }
    return widths;
}

int LastRow(const TextGrid& grid, int lastRow) {
    // Row 0 is the header, so the result is both the last row to print and the number of data
    // rows. A lastRow past the end is cut to the grid, and a negative one gives 0, the header
    // alone.
    return std::max(0, std::min(lastRow, grid.RowCount() - 1));
}

// The rows below the title, the header and "page i of n".
int RowsPerPage(QPrinter& printer) {
    const double height = PageArea(printer).height();
    const double row = LineHeight(printer, kCellPoints);
    // One title height is for the title, the other leaves room for the footer, and the single row
    // is the header. With a page of 1000 pixels, title lines of 30 and rows of 20, fixed is 80 and
    // 46 rows fit.
    const double fixed = 2 * LineHeight(printer, kTitlePoints) + row;
    return std::max(1, static_cast<int>(std::floor((height - fixed) / row)));
}

void PaintFooter(QPainter& painter, QPrinter& printer, int page, int pages) {
    // The area starts at the painter's origin and spans the printable page, so the alignment flags
    // alone put the text in the bottom right corner.
    const QRectF area(QPointF(0, 0), PageArea(printer).size());
    painter.setFont(PrintFont(kCellPoints));
    painter.drawText(area, Qt::AlignBottom | Qt::AlignRight,
                     QStringLiteral("page %1 of %2").arg(page).arg(pages));
}

}  // namespace

// Decides without a printer, since the orientation has to be known before one is set up. Only the
// ratio of text width to page width matters, so the fonts are measured at a made-up scale.
QPageLayout::Orientation GridOrientation(const TextGrid& grid, int lastRow) {
    // The columns' natural width against a portrait A4 page's 7 inches
    // within its margins, in points.
    QFont cell = PrintFont(kCellPoints);
    QFont header = PrintFont(kCellPoints, true);
    // A pixel size replaces the point size, which keeps the result independent of the screen's
    // resolution: 8 points become 80 units.
    cell.setPixelSize(static_cast<int>(kCellPoints * 10));  // 10 units a point
    header.setPixelSize(static_cast<int>(kCellPoints * 10));
    const std::vector<double> widths =
        NaturalWidths(grid, LastRow(grid, lastRow), QFontMetricsF(cell), QFontMetricsF(header),
                      kCellPoints * 10 * 0.2);
    double width = 0;
    for (const double w : widths)
        width += w;
    // The limit is 504 points, or 5040 units; a grid exactly that wide stays portrait.
    return width / 10 > 7 * 72 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

GridPages GridLayout(QPrinter& printer, const TextGrid& grid, int lastRow) {
    GridPages layout;
    layout.rowsPerPage = RowsPerPage(printer);
    const int rows = LastRow(grid, lastRow);
    // Rounds up: 100 rows at 46 a page give (100 + 45) / 46 = 3 pages. Without data rows the
    // division gives 0, raised to 1 for the header.
    layout.pages = std::max(1, (rows + layout.rowsPerPage - 1) / layout.rowsPerPage);
    return layout;
}

int PrintGrid(QPrinter& printer, const TextGrid& grid, int lastRow, const QString& title) {
    // Taken from GridLayout so that a caller asking for the layout beforehand gets the same page
    // breaks as the print.
    const GridPages layout = GridLayout(printer, grid, lastRow);
    const int rows = LastRow(grid, lastRow);
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    const QRectF area(QPointF(0, 0), PageArea(printer).size());
    const double rowHeight = LineHeight(printer, kCellPoints);
    const double titleHeight = LineHeight(printer, kTitlePoints);
    // The design widths at the printer's resolution, narrowed to the page.
    // Every column as wide as its texts, all narrowed together to the page.
    const double pad = rowHeight * 0.25;
    std::vector<double> widths =
        NaturalWidths(grid, rows, QFontMetricsF(PrintFont(kCellPoints), &printer),
                      QFontMetricsF(PrintFont(kCellPoints, true), &printer), pad);
    double total = 0;
    for (const double w : widths)
        total += w;
    // Columns are narrowed but never stretched. Widths adding up to 1200 on a page of 1000 are
    // scaled by 0.833, so a column of 300 becomes 250.
    const double scale = total > area.width() ? area.width() / total : 1.0;
    // One entry more than there are columns: lefts[c + 1] is the right edge of column c, and the
    // last entry is the right edge of the table.
    std::vector<double> lefts(widths.size() + 1, 0);
    for (size_t c = 0; c < widths.size(); ++c)
        lefts[c + 1] = lefts[c] + widths[c] * scale;
    auto paintRow = [&](int row, double top, bool header) {
        painter.setFont(PrintFont(kCellPoints, header));
        for (int c = 0; c < grid.ColCount(); ++c) {
            const QRectF cell(
                lefts[static_cast<size_t>(c)] + pad, top,
                lefts[static_cast<size_t>(c) + 1] - lefts[static_cast<size_t>(c)] - 2 * pad,
                rowHeight);
            painter.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             Cell(grid, c, row));
        }
    };
    for (int page = 0; page < layout.pages; ++page) {
        // begin has already opened the first page, so newPage is called only between pages;
        // calling it for page 0 would put a blank page in front.
        if (page > 0 && !printer.newPage()) break;
        painter.setFont(PrintFont(kTitlePoints, true));
        painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        double top = titleHeight;
        paintRow(0, top, true);
        top += rowHeight;
        painter.drawLine(QPointF(0, top), QPointF(lefts.back(), top));
        // Data rows count from 1. At 46 rows a page, page 0 takes rows 1 to 46 and page 1 starts
        // at 47; with no data rows last is 0 and the loop prints nothing.
        const int first = 1 + page * layout.rowsPerPage;
        const int last = std::min(rows, first + layout.rowsPerPage - 1);
        for (int row = first; row <= last; ++row, top += rowHeight)
            paintRow(row, top, false);
        PaintFooter(painter, printer, page + 1, layout.pages);
    }
    painter.end();
    return layout.pages;
}

int TicketsPerPage(QPrinter& printer) {
    const double height = PageArea(printer).height();
    // Mirrors PrintTickets, which starts its tickets two title heights down; the 8-point line is
    // kept for the footer. Change the two together, or tickets run into the page number.
    const double fixed = 2 * LineHeight(printer, kTitlePoints) + LineHeight(printer, kCellPoints);
    return std::max(
        1, static_cast<int>(std::floor((height - fixed) / LineHeight(printer, kTicketPoints))));
}

int PrintTickets(QPrinter& printer, const QString& title,
                 const std::vector<PrintedTicket>& tickets) {
    const int perPage = TicketsPerPage(printer);
    // Rounds up as GridLayout does; an empty list still prints one page with its title and footer.
    const int pages = std::max(1, (static_cast<int>(tickets.size()) + perPage - 1) / perPage);
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    const QRectF area(QPointF(0, 0), PageArea(printer).size());
    const double titleHeight = LineHeight(printer, kTitlePoints);
    const double line = LineHeight(printer, kTicketPoints);
    // Every number in a column as wide as "88 ", so the tickets line up.
    const QFont large = PrintFont(kTicketPoints, true);
    const double numberWidth =
        QFontMetricsF(large, &printer).horizontalAdvance(QStringLiteral("88  "));
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) break;
        painter.setFont(PrintFont(kTitlePoints, true));
        painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        double top = 2 * titleHeight;
        // With 25 tickets a page, page 2 covers indexes 50 to 74, cut off at the end of the list.
        const size_t first = static_cast<size_t>(page) * static_cast<size_t>(perPage);
        const size_t last = std::min(tickets.size(), first + static_cast<size_t>(perPage));
        for (size_t t = first; t < last; ++t, top += line) {
            const PrintedTicket& ticket = tickets[t];
            painter.setFont(large);
            double left = 0;
            for (const int number : ticket.numbers) {
                // Right-aligned in its column, so 4 stands under the 5 of 15.
                painter.drawText(QRectF(left, top, numberWidth * 0.7, line),
                                 Qt::AlignVCenter | Qt::AlignRight, QString::number(number));
                left += numberWidth;
            }
            if (!ticket.note.empty()) {
                painter.setFont(PrintFont(kCellPoints));
                // The note starts after its own ticket's last number, so it shifts with the count
                // of numbers. The width is held at 0 when the numbers already fill the line.
                painter.drawText(QRectF(left, top, std::max(0.0, area.width() - left), line),
                                 Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                                 QString::fromStdString(ticket.note));
            }
        }
        PaintFooter(painter, printer, page + 1, pages);
    }
    painter.end();
    return pages;
}

// Reads each line digit by digit up to its first tab: "4 15,23", a tab and "x" give the numbers 4,
// 15 and 23 and the note "x". Blanks and commas both separate numbers.
std::vector<PrintedTicket> TicketsOfText(std::string_view text) {
    std::vector<PrintedTicket> tickets;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Steps past the newline. For a last line without one, start ends up beyond the text and
        // the loop stops.
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t tab = line.find('\t');
        const std::string_view numbers = line.substr(0, tab);
        PrintedTicket ticket;
        // -1 means that no digit is pending, which keeps a real 0 apart from nothing and lets
        // repeated separators pass without adding numbers.
        int value = -1;
        bool other = false;
        for (const char c : numbers) {
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
                if (value > 9999) other = true;
            } else if (c == ' ' || c == ',') {
                if (value >= 0) ticket.numbers.push_back(value);
                value = -1;
            } else {
                other = true;
            }
        }
        // The last number has no separator after it, so it is added here.
        if (value >= 0) ticket.numbers.push_back(value);
        // A foreign character or a number above 9999 before the tab drops the whole line, so that
        // a heading with digits in it does not turn into a ticket.
        if (other || ticket.numbers.empty()) continue;
        if (tab != std::string_view::npos) {
            std::string note(line.substr(tab + 1));
            std::replace(note.begin(), note.end(), '\t', ' ');
            ticket.note = std::move(note);
        }
        tickets.push_back(std::move(ticket));
    }
    return tickets;
}

std::vector<PrintedTicket> TicketsOfGrid(const TextGrid& grid) {
    std::vector<PrintedTicket> tickets;
    for (int row = 1; row < grid.RowCount(); ++row) {
        // The same parser decides what a ticket is, so a row whose first cell is not one is
        // skipped. Only the first ticket of the cell is used.
        std::vector<PrintedTicket> one = TicketsOfText(TrimCell(grid.Cell(0, row)));
        if (one.empty()) continue;
        for (int c = 1; c < grid.ColCount(); ++c) {
            const std::string_view value = TrimCell(grid.Cell(c, row));
            if (value.empty()) continue;
            if (!one[0].note.empty()) one[0].note += "   ";
            // Headers "A" and "B" over the values 2 and 1 give "A: 2   B: 1"; an empty cell leaves
            // out its header too.
            one[0].note += std::string(TrimCell(grid.Cell(c, 0))) + ": " + std::string(value);
        }
        tickets.push_back(std::move(one[0]));
    }
    return tickets;
}

int PrintChart(QPrinter& printer, const ChartModel& model) {
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    const QRectF area(QPointF(0, 0), PageArea(printer).size());
    // The chart's own proportions, as wide as the page.
    const double ratio = static_cast<double>(kChartImageSize.height()) / kChartImageSize.width();
    double width = area.width();
    double height = width * ratio;
    // Too tall for the page, so the height decides instead. With a ratio of 0.75 on an area of
    // 1000 by 600, the height 750 is cut to 600 and the width becomes 800.
    if (height > area.height()) {
        height = area.height();
        width = height / ratio;
    }
    PaintChart(model, painter, QRectF(0, 0, width, height));
    painter.end();
    return 1;
}

void SetPdfOutput(QPrinter& printer, const std::filesystem::path& path,
                  QPageLayout::Orientation orientation) {
    // Set explicitly because PrintToPdf passes a name ending in ".part", from which Qt would not
    // infer the PDF format.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation);
    printer.setOutputFileName(QString::fromStdString(path.string()));
}

bool PrintToPdf(const std::filesystem::path& path, QPageLayout::Orientation orientation,
                const std::function<int(QPrinter&)>& print, std::string* error) {
    // Written beside the file under another name, then moved over it: a
    // failed print leaves what was there.
    const std::filesystem::path temporary = path.string() + ".part";
    QPrinter printer(QPrinter::HighResolution);
    SetPdfOutput(printer, temporary, orientation);
    // The callback must have ended its painter when it returns, since the file is checked and
    // moved straight afterwards.
    const int pages = print(printer);
    std::error_code code;
    if (pages <= 0 || !std::filesystem::is_regular_file(temporary, code)) {
        std::filesystem::remove(temporary, code);
        if (error) *error = "the PDF could not be written";
        return false;
    }
    // Replaces an existing file at path. The temporary file lies in the same folder, so the move
    // stays within one file system.
    std::filesystem::rename(temporary, path, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        if (error) *error = code.message();
        return false;
    }
    return true;
}

void PrintWithPreview(QWidget* parent, QPageLayout::Orientation orientation,
                      const std::function<void(QPrinter&)>& print) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    // The dialog keeps a pointer to the printer, which is therefore declared first and outlives
    // it.
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    // The signal comes whenever the preview has to be drawn again, for instance after a change of
    // orientation, so print must lay out its pages anew from the printer it is given. Capturing by
    // reference holds because exec returns only after the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* p) { print(*p); });
    dialog.exec();
}

}  // namespace analyzer
