/*
 * Prints to PDF what the export and ticket commands would otherwise give as text. Each function
 * runs its command first and, if that fails, returns its status without starting a PDF; otherwise
 * the result is 0, or 1 when the PDF could not be written.
 */
#include "analyzer/gui/printcommands.h"

#include <sstream>

#include "analyzer/core/export.h"
#include "analyzer/core/tables.h"
#include "analyzer/core/ticketcommands.h"
#include "analyzer/gui/printing.h"

namespace analyzer {
namespace {

int WritePdf(const std::filesystem::path& pdf, QPageLayout::Orientation orientation,
             const std::function<int(QPrinter&)>& print, std::ostream& err) {
    // PrintToPdf may leave this empty; the message then ends without the bracketed reason.
    std::string error;
    if (PrintToPdf(pdf, orientation, print, &error)) return 0;
    err << StateFileNotWrittenMessage(pdf.string()) << (error.empty() ? "" : " (" + error + ")")
        << '\n';
    return 1;
}

}  // namespace

int PrintExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
                const std::string& decimalSeparator, const std::filesystem::path& pdf,
                std::ostream& err) {
    const ExportRequest request =
        BuildExport(std::move(args), programFolder, decimalSeparator, err);
    if (!request.exported) return request.status;
    // This refers into request, and the lambda captures it by reference, so request has to outlive
    // the WritePdf call.
    const ExportedGrid& exported = *request.exported;
    return WritePdf(
        pdf, GridOrientation(*exported.grid, exported.lastRow),
        [&](QPrinter& printer) {
            return PrintGrid(printer, *exported.grid, exported.lastRow,
                             QString::fromStdString(exported.title));
        },
        err);
}

int PrintTicketCommand(const CommandLine& line, const std::filesystem::path& programFolder,
                       const std::filesystem::path& pdf, std::ostream& err) {
    // The command's text is caught here and parsed back into tickets, so a change in its output
    // format must be matched in TicketsOfText.
    std::ostringstream out;
    const int status = RunTicketCommand(line, programFolder, out, err);
    if (status != 0) return status;
    std::vector<PrintedTicket> tickets = TicketsOfText(out.str());
    if (line.command == "--check") {
        // The counts of the draws that shared 0, 1, ... numbers, labelled
        // as Check's grid heads them.
        for (PrintedTicket& ticket : tickets) {
            // A note of "30 15 6" becomes "0: 30   1: 15   2: 6": the position of each count is
            // the number of shared numbers. An empty note stays empty.
            std::istringstream counts(ticket.note);
            std::string labelled;
            int shared = 0;
            for (std::string count; counts >> count; ++shared)
                labelled += (labelled.empty() ? "" : "   ") + std::to_string(shared) + ": " + count;
            ticket.note = labelled;
        }
    }
    const QString title =
        line.command == "--check"
            ? QStringLiteral("Tickets of %1: the draws that shared 0, 1, ... numbers")
                  .arg(QString::fromStdString(line.Value("--check").value_or("")))
            : QStringLiteral("%1 tickets").arg(tickets.size());
    return WritePdf(
        pdf, QPageLayout::Portrait,
        [&](QPrinter& printer) { return PrintTickets(printer, title, tickets); }, err);
}

}  // namespace analyzer
