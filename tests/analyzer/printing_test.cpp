// Printing into a PDF without a printer: dravix --print-to writes as many
// pages as the grid, the tickets or the chart need, and the grid's header
// stands on every page.
#include <gtest/gtest.h>

#include <QPrinter>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "analyzer/core/history.h"
#include "analyzer/gui/printing.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

// The pages of a PDF: its page objects ("/Type /Page", not "/Pages").
int PdfPages(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!pdf.starts_with("%PDF-")) return -1;
    int pages = 0;
    const std::string key = "/Type /Page";
    for (size_t at = 0; (at = pdf.find(key, at)) != std::string::npos; at += key.size())
        if (at + key.size() < pdf.size() && pdf[at + key.size()] != 's') ++pages;
    return pages;
}

// Runs dravix with the arguments; its exit status.
int Dravix(const std::string& arguments) {
    const std::string command = "'" DRAVIX_BIN_DIR "/dravix' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) {
    return std::string("'").append(path.string()) + "'";
}

// n draws of 6 of 52, newest first.
std::string History(int n) {
    std::string text;
    for (int i = n; i >= 1; --i) {
        text += std::to_string(i) + " 01.01.2001";
        for (int j = 0; j < 6; ++j)
            text.append(" ").append(std::to_string(1 + (i + 7 * j) % 52));
        text += '\n';
    }
    return text;
}

struct PrintingTest : TempFolderTest {
    // The layout of the grid of an export on the PDF printer --print-to uses.
    GridPages Layout(const std::string& text, bool main) {
        analyzer::History history{".", common::DravixGame()};
        EXPECT_TRUE(history.LoadText(text, true).read);
        const std::shared_ptr<const TextGrid> grid =
            main ? history.MainGrid() : history.Grid(StatisticsGrid::Table);
        QPrinter printer(QPrinter::HighResolution);
        SetPdfOutput(printer, folder / "layout.pdf", GridOrientation(*grid, history.DrawCount()));
        return GridLayout(printer, *grid, history.DrawCount());
    }
};

TEST_F(PrintingTest, AGridTakesTheRowsOfAPageBelowItsHeaderOnEachPage) {
    for (const int draws : {3, 150, 400}) {
        SCOPED_TRACE(draws);
        Write(folder / "6x52.txt", History(draws));
        const GridPages layout = Layout(History(draws), true);
        // 8-point rows on A4: several dozen a page, never a handful.
        EXPECT_GT(layout.rowsPerPage, 40);
        EXPECT_LT(layout.rowsPerPage, 120);
        const int expected = (draws + layout.rowsPerPage - 1) / layout.rowsPerPage;
        EXPECT_EQ(layout.pages, expected);
        const fs::path pdf = folder / "main.pdf";
        ASSERT_EQ(
            Dravix("--export main --print-to " + Quoted(pdf) + " " + Quoted(folder / "6x52.txt")),
            0);
        EXPECT_EQ(PdfPages(pdf), expected);
        // "Table" is wider: landscape, fewer rows a page.
        const GridPages table = Layout(History(draws), false);
        EXPECT_LT(table.rowsPerPage, layout.rowsPerPage);
        ASSERT_EQ(Dravix("--export table --print-to " + Quoted(folder / "table.pdf") + " " +
                         Quoted(folder / "6x52.txt")),
                  0);
        EXPECT_EQ(PdfPages(folder / "table.pdf"), table.pages);
    }
}

TEST_F(PrintingTest, TicketsOneALineAndAChartOnOnePage) {
    Write(folder / "6x52.txt", History(30));
    QPrinter printer(QPrinter::HighResolution);
    SetPdfOutput(printer, folder / "layout.pdf", QPageLayout::Portrait);
    const int perPage = TicketsPerPage(printer);
    EXPECT_GT(perPage, 15);
    EXPECT_LT(perPage, 60);
    const int count = 2 * perPage + 1;
    ASSERT_EQ(Dravix("--generate " + std::to_string(count) + " --seed 7 --print-to " +
                     Quoted(folder / "tickets.pdf") + " " + Quoted(folder / "6x52.txt")),
              0);
    EXPECT_EQ(PdfPages(folder / "tickets.pdf"), 3);

    Write(folder / "mine.txt", "1 2 3 4 5 6\n7 8 9 10 11 12\n");
    ASSERT_EQ(Dravix("--check " + Quoted(folder / "mine.txt") + " --print-to " +
                     Quoted(folder / "check.pdf") + " " + Quoted(folder / "6x52.txt")),
              0);
    EXPECT_EQ(PdfPages(folder / "check.pdf"), 1);

    ASSERT_EQ(Dravix("--chart distribution:Min --print-to " + Quoted(folder / "chart.pdf") + " " +
                     Quoted(folder / "6x52.txt")),
              0);
    EXPECT_EQ(PdfPages(folder / "chart.pdf"), 1);
    EXPECT_FALSE(fs::exists(folder / "chart.png"));
}

TEST_F(PrintingTest, AFailedExportWritesNoPdf) {
    // No draw file: the export's status, and nothing written.
    EXPECT_EQ(Dravix("--export main --print-to " + Quoted(folder / "none.pdf") + " " +
                     Quoted(folder / "missing.txt")),
              1);
    EXPECT_FALSE(fs::exists(folder / "none.pdf"));
    // A folder that is not there: the PDF cannot be written.
    Write(folder / "6x52.txt", History(3));
    EXPECT_EQ(Dravix("--export main --print-to " + Quoted(folder / "no" / "such.pdf") + " " +
                     Quoted(folder / "6x52.txt")),
              1);
}

TEST(PrintedTickets, TheTicketsOfCheckAndGenerateLines) {
    const std::vector<PrintedTicket> tickets =
        TicketsOfText("5 17 23 34 41 50\t985\t769\r\n\nexpected\t1.5\t2\n1 2 3\n");
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0].numbers, (std::vector<int>{5, 17, 23, 34, 41, 50}));
    EXPECT_EQ(tickets[0].note, "985 769");
    EXPECT_EQ(tickets[1].numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tickets[1].note, "");

    TextGrid grid(3, 2, 10);
    grid.SetCell(0, 0, "Ticket");
    grid.SetCell(1, 0, "0");
    grid.SetCell(2, 0, "Most");
    grid.SetCell(0, 1, "1 2 3 4 5 6");
    grid.SetCell(1, 1, "12");
    grid.SetCell(2, 1, "3");
    const std::vector<PrintedTicket> fromGrid = TicketsOfGrid(grid);
    ASSERT_EQ(fromGrid.size(), 1u);
    EXPECT_EQ(fromGrid[0].note, "0: 12   Most: 3");
}

}  // namespace
}  // namespace analyzer
