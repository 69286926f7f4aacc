// dravix --export --format tsv|csv: the same cells as "Copy All", for
// scripts; and a draw file of another game named, not exported empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "analyzer/core/drawhistory.h"
#include "analyzer/core/export.h"
#include "analyzer/core/exportformat.h"
#include "analyzer/core/wronggame.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The cells of a "Copy All" text: lines ending in CR LF, cells joined by a
// space and a TAB, and the columns that no line fills left out at the
// right, as the script formats leave them out.
Rows CopyAllCells(const std::string& text) {
    Rows rows;
    size_t start = 0;
    size_t cols = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        std::vector<std::string>& row = rows.emplace_back();
        size_t from = 0;
        for (size_t sep; (sep = line.find(" \t", from)) != std::string::npos; from = sep + 2)
            row.push_back(line.substr(from, sep - from));
        row.push_back(line.substr(from));
        for (size_t c = row.size(); c > cols; --c) {
            if (!row[c - 1].empty()) {
                cols = c;
                break;
            }
        }
    }
    for (std::vector<std::string>& row : rows)
        row.resize(cols);
    return rows;
}

struct ExportFormatTest : TempFolderTest {
    std::string Export(std::vector<std::string> args, int expected = 0) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunExport(args, folder, ",", out, err), expected) << err.str();
        return out.str();
    }
};

const char kHistory[] =
    "5 05.01.2001 40 3 22 17 8 51\n"
    "4 04.01.2001 5 12 19 36 37 52\n"
    "3 03.01.2001 1 2 3 4 5 6\n"
    "2 02.01.2001 2 3 4 5 6 7\n"
    "1 01.01.2001 7 14 21 28 35 42\n";

TEST_F(ExportFormatTest, EveryGridInBothFormatsHoldsTheCellsOfCopyAll) {
    Write(folder / "6x52.txt", kHistory);
    for (const char* grid : {"main", "table", "table2", "numbers", "pairs", "triples", "runs"}) {
        SCOPED_TRACE(grid);
        const Rows cells = CopyAllCells(Export({grid}));
        ASSERT_GT(cells.size(), 1u);
        const std::string tsv = Export({grid, "--format", "tsv"});
        const std::string csv = Export({"--format=CSV", grid});
        EXPECT_EQ(ParseExport(tsv, ExportFormat::Tsv), cells);
        EXPECT_EQ(ParseExport(csv, ExportFormat::Csv), cells);
        // TSV: LF only, no cell padded, no column that is empty in every
        // row (a cell left empty in some rows stays: "never" drawn has no
        // date).
        EXPECT_EQ(tsv.find('\r'), std::string::npos);
        EXPECT_EQ(tsv.find(" \t"), std::string::npos);
        const size_t cols = cells[0].size();
        EXPECT_FALSE(cells[0].back().empty() &&
                     std::all_of(cells.begin(), cells.end(), [](const std::vector<std::string>& r) {
                         return r.back().empty();
                     }));
        for (const std::vector<std::string>& row : ParseExport(tsv, ExportFormat::Tsv))
            EXPECT_EQ(row.size(), cols);
        // CSV: every record ends in CR LF.
        size_t records = 0;
        for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2)
            ++records;
        EXPECT_EQ(records, cells.size());
    }
    // The main grid: awk -F'\t' '$1=="5"' finds the newest draw.
    const std::string tsv = Export({"main", "--format", "tsv"});
    EXPECT_EQ(tsv.find("\t\n"), std::string::npos);
    EXPECT_NE(tsv.find("\n5\t05.01.2001\t3\t8\t17\t22\t40\t51\t48\t23,50\t3\t3\t141\t0\n"),
              std::string::npos)
        << tsv;
    // The decimal comma is quoted in CSV.
    const std::string csv = Export({"main", "--format", "csv"});
    EXPECT_NE(csv.find("\r\n5,05.01.2001,3,8,17,22,40,51,48,\"23,50\",3,3,141,0\r\n"),
              std::string::npos)
        << csv;
}

TEST(ExportFormat, CsvQuotesWhatRfc4180Needs) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    TextGrid grid(2, static_cast<int>(std::size(cases)), 10);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(CsvField(cases[i].first), cases[i].second);
        grid.SetCell(0, static_cast<int>(i), cases[i].first);
        grid.SetCell(1, static_cast<int>(i), "x");
    }
    const Rows rows =
        ParseExport(FormatGrid(grid, grid.RowCount() - 1, ExportFormat::Csv), ExportFormat::Csv);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows[i], (std::vector<std::string>{cases[i].first, "x"}));
}

TEST_F(ExportFormatTest, AWrongFormatIsAWrongCommandLine) {
    Write(folder / "6x52.txt", kHistory);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"main", "--format", "xml"},
                                               {"main", "--format"},
                                               {"main", "--format", "tsv", "--format", "csv"}}) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunExport(args, folder, ".", out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("--format tsv|csv"), std::string::npos) << err.str();
    }
}

// --- A draw file of another game --------------------------------------------------

TEST_F(ExportFormatTest, TheLinesOfAnotherGameAreNamedAndTheExportFails) {
    Write(folder / "6x52.txt", kHistory);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunExport({"main", "--game", "3x10", (folder / "6x52.txt").string()}, folder, ".",
                        out, err),
              1);
    EXPECT_EQ(err.str(),
              "Error - incorrect lines: 5 4 3 2 1 \n"
              "Error - the lines look like draws of 6x52: --game 6x52\n");
    EXPECT_EQ(out.str(), "");
}

TEST(WrongGame, TheGameTheLinesAreDrawsOf) {
    const Game& six = *common::GameOfShapeName("6x52");
    const Game& five = *common::GameOfShapeName("5x42");
    const Game& keno = *common::GameOfShapeName("20x80");
    struct Case {
        const char* name;
        std::string text;
        const Game& readAs;
        std::optional<std::string> likely;
    };
    const Case cases[] = {
        {"6 of 52 read as 5 of 42", kHistory, five, "6x52"},
        {"6 of 52 read as keno", kHistory, keno, "6x52"},
        {"the game's own lines", kHistory, six, std::nullopt},
        // Two of five bad: no more than half.
        {"a few bad lines",
         "5 5.1 1 2 3 4 5 6\n4 4.1 1 2 3 4 5 6\n3 3.1 1 2 3 4 5 6\nbad\n2 2.1 x\n", six,
         std::nullopt},
        {"5 of 42 read as 6 of 52", "2 2.1 1 2 3 4 42\n1 1.1 5 6 7 8 9\n", six, "5x42"},
        // No game of the list: the shape tells 7 numbers, the highest 35.
        {"7 of 35", "2 2.1 1 2 3 4 5 6 35\n1 1.1 5 6 7 8 9 10 11\n", six, "7x35"},
        {"no shape at all", "hello\nworld\n", six, std::nullopt},
        // Lines with a second pool: of its own (a bonus 3 beside a main 3,
        // or bonus numbers up to 12 of 50), or of the main pool.
        {"5 of 50 and 2 of 12", "2 2.1 3 17 23 34 50 + 3 12\n1 1.1 5 6 7 8 9 + 1 2\n", six,
         "5x50+2x12"},
        {"6 of 59 and a bonus ball", "2 2.1 1 2 3 4 5 59 + 30\n1 1.1 5 6 7 8 9 10 + 59\n", six,
         "6x59+1"},
        {"5 of 50 and 2 of 12 read as 5 of 42",
         "2 2.1 3 17 23 34 50 + 3 12\n1 1.1 5 6 7 8 9 + 1 2\n", five, "5x50+2x12"},
        {"numbers repeated", "2 2.1 1 1 1 1 1 1 1\n1 1.1 2 2 2 2 2 2 2\n", six, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LikelyGame(c.text, c.readAs), c.likely);
        DrawHistory history(".", c.readAs);
        const LoadReport report = history.LoadText(c.text, true);
        EXPECT_EQ(report.likelyGame, c.likely);
        if (c.likely) {
            ASSERT_EQ(report.messages.size(), 2u);
            EXPECT_EQ(report.messages[1], WrongGameMessage(*c.likely));
        }
    }
}

}  // namespace
}  // namespace analyzer
