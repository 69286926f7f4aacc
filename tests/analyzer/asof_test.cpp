// The history as of a draw: the option, the draw it names, and the property
// that every export as of draw N is the export of the draw file cut at that
// draw (every line newer than it removed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "analyzer/core/asof.h"
#include "analyzer/core/export.h"
#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/runboard.h"
#include "analyzer/core/tables.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(AsOfOption, TakenFromAnywhereBeforeADoubleDash) {
    struct Case {
        const char* name;
        Args args;
        Args rest;
        std::optional<std::string> drawNumber;
        std::string error;
    };
    const std::string needs = "Error - --as-of needs a draw number!";
    const Case cases[] = {
        {"absent", {"main", "f.txt"}, {"main", "f.txt"}, std::nullopt, ""},
        {"two arguments", {"main", "--as-of", "12", "f"}, {"main", "f"}, "12", ""},
        {"first", {"--as-of", "0012", "table"}, {"table"}, "0012", ""},
        {"joined", {"runs", "--as-of=7"}, {"runs"}, "7", ""},
        {"after a double dash",
         {"main", "--", "--as-of", "7"},
         {"main", "--", "--as-of", "7"},
         std::nullopt,
         ""},
        {"no number", {"main", "--as-of"}, {}, std::nullopt, needs},
        {"an option in its place", {"--as-of", "--export", "main"}, {}, std::nullopt, needs},
        {"empty number", {"main", "--as-of", ""}, {}, std::nullopt, needs},
        {"empty joined", {"main", "--as-of="}, {}, std::nullopt, needs},
        {"twice", {"--as-of", "1", "--as-of=2"}, {}, "1", "Error - --as-of is given twice!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Args args = c.args;
        const AsOfOption option = TakeAsOfOption(args);
        EXPECT_EQ(option.error, c.error);
        EXPECT_EQ(option.drawNumber, c.drawNumber);
        if (c.error.empty()) {
            EXPECT_EQ(args, c.rest);
        }
    }
}

TEST(AsOf, TheNewestDrawCarryingTheNumberTextCounts) {
    History history{".", common::DravixGame()};
    history.LoadText(
        "5 05.01.2001 1 2 3 4 5 6\n"
        "3 bad line\n"
        "3 04.01.2001 1 2 3 4 5 7\n"
        "03 03.01.2001 1 2 3 4 5 8\n"
        "3 02.01.2001 1 2 3 4 5 9\n",
        true);
    EXPECT_EQ(FindDrawSlot(history, "5"), 0);
    EXPECT_EQ(FindDrawSlot(history, "3"), 1);   // not the bad line, not the older 3
    EXPECT_EQ(FindDrawSlot(history, "03"), 2);  // the text as the grid shows it
    EXPECT_EQ(FindDrawSlot(history, "4"), std::nullopt);
    EXPECT_EQ(FindDrawSlot(history, ""), std::nullopt);

    const AsOfDocument none = ApplyAsOf(history, {}, "f.txt");
    EXPECT_EQ(&none.Analysed(history), &history);
    EXPECT_EQ(ApplyAsOf(history, {"4", ""}, "f.txt").error, "Error - no draw numbered 4 in f.txt!");
    const AsOfDocument asOf = ApplyAsOf(history, {"3", ""}, "f.txt");
    ASSERT_TRUE(asOf.cut);
    EXPECT_EQ(asOf.slot, 1);
    const History& cut = asOf.Analysed(history);
    ASSERT_EQ(cut.DrawCount(), 3);
    EXPECT_EQ(cut.DrawNumber(0), "3");
    EXPECT_EQ(cut.Date(0), "04.01.2001");
    EXPECT_EQ(cut.DrawNumber(2), "3");
    EXPECT_EQ(cut.Draws()[2][5], 9);
    EXPECT_TRUE(cut.Sorted());
}

// --- Every export as of draw N is the export of the file cut at it ----------

struct RandomFile {
    std::vector<std::string> lines;  // in file order, newest first
    std::vector<std::string> ends;   // each line's end
    std::string Text(size_t from = 0) const {
        std::string text;
        for (size_t i = from; i < lines.size(); ++i)
            text += lines[i] + ends[i];
        return text;
    }
};

// Draw numbers from a small range, so that several lines carry the same one;
// incorrect lines among them, some starting with a draw number as well.
RandomFile MakeRandomFile(std::mt19937& random) {
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    RandomFile file;
    const int count = 1 + below(60);
    int number = 10 + below(40);
    for (int i = 0; i < count; ++i) {
        if (below(3) > 0) number = std::max(0, number - below(3));  // repeats now and then
        std::string line;
        switch (below(12)) {
            case 0:
                line = "";
                break;
            case 1:
                line = std::to_string(number) + " not a draw";
                break;
            case 2:
                line = std::to_string(number) + " 01.02.2003 1 2 3 4 5 300";
                break;
            case 3:
                line = std::to_string(number) + " 01.02.2003 1 2 3 4 5";
                break;
            default: {
                line = (below(8) == 0 ? "0" : "") + std::to_string(number) + " " +
                       std::to_string(1 + below(28)) + ".0" + std::to_string(1 + below(9)) +
                       ".2001";
                for (int k = 0; k < common::DravixGame().drawn; ++k)
                    line += (below(5) == 0 ? "\t" : " ") + std::to_string(1 + below(52));
            }
        }
        file.lines.push_back(line);
        file.ends.push_back(below(2) == 0 ? "\n" : "\r\n");
    }
    return file;
}

struct AsOfExportTest : TempFolderTest {
    struct Result {
        int status;
        std::string out;
        std::string err;
    };
    Result Run(const Args& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunExport(args, folder, ",", out, err);
        return {status, out.str(), err.str()};
    }
};

// The text without the last field of every line (the "Next draw" column).
std::string WithoutLastColumn(const std::string& text) {
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        result += line.substr(0, line.rfind(" \t")) + "\r\n";
        start = end + 2;
    }
    return result;
}

TEST_F(AsOfExportTest, EveryExportAsOfDrawNIsTheExportOfTheFileCutThere) {
    std::mt19937 random(20261216);
    const fs::path full = folder / "full.txt";
    const fs::path cut = folder / "cut.txt";
    int checked = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const RandomFile file = MakeRandomFile(random);
        Write(full, file.Text());
        // The windows' own files beside the program, different each round.
        std::string state;
        for (int k = 0; k < StateFileLines(common::DravixGame()); ++k)
            state += std::to_string(static_cast<int>(random() % 60)) + ".5\r\n";
        Write(folder / kStateFileName, state);
        Write(folder / kNumbersSettingsFileName,
              "[Numbers]\nLastDraws=" + std::to_string(1 + random() % 30) + "\n");

        // N: the number of a random correct line; the cut starts at the first
        // correct line (from the newest) that carries it.
        std::vector<std::string> numbers;
        for (const std::string& line : file.lines) {
            DrawLine parts;
            if (CheckLine(line, common::DravixGame(), parts))
                numbers.emplace_back(parts.drawNumber);
        }
        if (numbers.empty()) continue;
        const std::string n = numbers[random() % numbers.size()];
        size_t first = 0;
        for (DrawLine parts;
             !(CheckLine(file.lines[first], common::DravixGame(), parts) && parts.drawNumber == n);)
            ++first;
        Write(cut, file.Text(first));
        SCOPED_TRACE("as of " + n + ", line " + std::to_string(first + 1) + "\n" + file.Text());

        for (const char* form : {"main", "table", "table2", "numbers", "runs"}) {
            SCOPED_TRACE(form);
            const Result asOf = Run({form, "--as-of", n, full.string()});
            const Result expected = Run({form, cut.string()});
            ASSERT_EQ(asOf.status, 0) << asOf.err;
            ASSERT_EQ(expected.status, 0);
            if (std::string(form) == "runs") {
                EXPECT_EQ(WithoutLastColumn(asOf.out), expected.out);
                EXPECT_NE(asOf.out.find(" \tNext draw\r\n"), std::string::npos);
            } else {
                EXPECT_EQ(asOf.out, expected.out);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
}

TEST_F(AsOfExportTest, LatestIsTheExportWithoutTheOption) {
    // The newest draw: everything but the run board's extra column is the
    // plain export.
    Write(folder / "6x52.txt", "9 09.09.2009 1 2 3 4 5 6\n8 08.08.2008 7 8 9 10 11 12\n");
    for (const char* form : {"main", "table", "table2", "numbers"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(Run({form, "--as-of=9"}).out, Run({form}).out);
    }
    const Result runs = Run({"runs", "--as-of", "9"});
    EXPECT_EQ(WithoutLastColumn(runs.out), Run({"runs"}).out);
    EXPECT_EQ(runs.err, "As of draw 9: no draw after it yet\n");
}

TEST_F(AsOfExportTest, AnUnknownNumberOrAMissingOneExitsWithTwo) {
    Write(folder / "6x52.txt", "9 09.09.2009 1 2 3 4 5 6\n8 bad\n");
    for (const char* form : {"main", "table", "table2", "numbers", "runs"}) {
        SCOPED_TRACE(form);
        const Result unknown = Run({form, "--as-of", "8"});
        EXPECT_EQ(unknown.status, 2);
        EXPECT_EQ(unknown.out, "");
        EXPECT_EQ(unknown.err, "Error - incorrect lines: 2 \nError - no draw numbered 8 in " +
                                   (folder / "6x52.txt").string() + "!\n");
        const Result missing = Run({form, "--as-of"});
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.out, "");
        EXPECT_EQ(missing.err.rfind("Error - --as-of needs a draw number!\nusage: ", 0), 0u)
            << missing.err;
    }
    // A file that cannot be read is still status 1.
    EXPECT_EQ(Run({"main", "--as-of", "9", (folder / "none.txt").string()}).status, 1);
}

}  // namespace
}  // namespace analyzer
