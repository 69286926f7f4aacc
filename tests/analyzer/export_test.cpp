// dravix --export: the Copy All text of the main grid, and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "analyzer/core/export.h"
#include "analyzer/core/runboard.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

// Runs the export in this process with both streams captured, so that the table and the messages
// can be checked apart. The streams are not cleared between runs: a test that runs twice and
// compares the whole output must empty out itself.
struct ExportTest : TempFolderTest {
    std::ostringstream out;
    std::ostringstream err;

    // Counts line ends, so the header line is included: a table of one draw gives 2.
    long Lines() const {
        const std::string text = out.str();
        return std::count(text.begin(), text.end(), '\n');
    }
    // args holds what follows --export: the name of the table, then the file and options. folder
    // stands for the place of the program, where the default draw file and the settings files are
    // looked for.
    int Run(std::vector<std::string> args, const std::string& separator = ".") {
        return RunExport(args, folder, separator, out, err);
    }
};

TEST_F(ExportTest, DefaultFileBesideTheProgramSortedAsAtStartUp) {
    Write(folder / "6x52.txt", "2 02.01.2001 40 3 22 17 8 51\r\n1 01.01.2001 1 2 3 4 5 6\r\n");
    // The sorted display is the default here: 40 3 22 17 8 51 is written as 3 8 17 22 40 51. Its
    // Prev is 1, for the 3 it shares with the older draw.
    EXPECT_EQ(Run({"main"}, ","), 0);
    EXPECT_EQ(
        out.str(),
        "\u2116 \tDate of draw \tA1 \tA2 \tA3 \tA4 \tA5 \tA6 \tMax-Min \tAverage \tOdd \tEven "
        "\tSum \tPrev \t\r\n"
        "2 \t02.01.2001 \t3 \t8 \t17 \t22 \t40 \t51 \t48 \t23,50 \t3 \t3 \t141 \t1 \t\r\n"
        "1 \t01.01.2001 \t1 \t2 \t3 \t4 \t5 \t6 \t5 \t3,50 \t3 \t3 \t21 \t0 \t\r\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ExportTest, NamedFileWithBadLinesReportsThemOnStderr) {
    Write(folder / "other.txt", "1 1.1 1 2 3 4 5 6\nbad\n2 2.2 1 2 3 4 5 256\n");
    // Bad lines don't make the export fail. The status stays 0, the messages go to err, and out
    // has only the header and the one correct draw.
    EXPECT_EQ(Run({"main", (folder / "other.txt").string()}), 0);
    EXPECT_EQ(err.str(), "Error - incorrect lines: 3 2 \n");
    EXPECT_EQ(Lines(), 2);
}

TEST_F(ExportTest, UnreadableFileExitsWithOneAndTheMessage) {
    // No file was written, so the default one is missing. Status 1 stands for a file that can't be
    // read, 2 for a wrong command line.
    EXPECT_EQ(Run({"main"}), 1);
    EXPECT_EQ(err.str(), "Error - file " + (folder / "6x52.txt").string() + " not found!\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(Run({"main", folder.string()}), 1);  // a folder is no draw file
}

TEST_F(ExportTest, NoCorrectLineGivesTheHeaderLineOnly) {
    // An empty file is read without error and has no bad lines. The blank data row that the grid
    // keeps without draws isn't exported.
    Write(folder / "6x52.txt", "");
    EXPECT_EQ(Run({"main"}), 0);
    EXPECT_EQ(Lines(), 1);
}

TEST_F(ExportTest, StatisticsTablesAsTheirFirstShowBuildsThem) {
    Write(folder / "6x52.txt", "7 07.07.2007 5 12 19 36 37 52\n6 06.06.2006 40 3 22 17 8 51\n");
    // First and Last follow the order in the file, unlike the sorted main grid: the older draw
    // gives 40 and 51, with a Min of 3. For the newer one 5 + 12 = 17, 19 + 36 = 55 and 37 + 52 =
    // 89.
    EXPECT_EQ(Run({"table"}), 0);
    EXPECT_EQ(out.str(),
              "\u2116 \tDate of draw \tFirst \tLast \tMin \tMax \t1..18 \t19..36 \t37..52 \tSum of "
              "1..18 \tSum of 19..36 \tSum of 37..52 \tE > O \tE < O \tE = O \tSum\r\n"
              "7 \t07.07.2007 \t5 \t52 \t5 \t52 \t2 \t2 \t2 \t17 \t55 \t89 \t0 \t0 \t1 \t161\r\n"
              "6 \t06.06.2006 \t40 \t51 \t3 \t51 \t3 \t1 \t2 \t28 \t22 \t91 \t0 \t0 \t1 \t141\r\n");
    // Empties the stream, since the second run would otherwise add to the first table.
    out.str("");
    // 1 stands for even and 0 for odd: the newer draw starts with 5 and ends with 52, so First
    // Even is 0 and Last Even is 1.
    EXPECT_EQ(Run({"table2", (folder / "6x52.txt").string()}), 0);
    EXPECT_EQ(out.str(),
              "\u2116 \tFirst Even \tLast Even \tSum Even \tMin Even \tMax Even\r\n"
              "7 \t0 \t1 \t0 \t0 \t1\r\n6 \t1 \t0 \t0 \t0 \t0\r\n");
}

TEST_F(ExportTest, NumbersGridWithTheWindowsLastNDraws) {
    Write(folder / "6x52.txt", "7 07.07.2007 5 12 19 36 37 52\n6 06.06.2006 40 3 22 17 8 5\n");
    const std::string header =
        "Number \tHits \tExpected \tLast 20 \tExpected last 20 \tDifference \tSkip \tAverage "
        "skip \tLongest skip \tLast draw \tDate\r\n";
    // Two draws of 6 out of 52 give 12 / 52 = 0.23 expected hits. Number 5 is in both, so its
    // difference is 2 - 0.23 = 1.77. Number 1 was never drawn, so its average skip is empty. With
    // fewer than 20 draws, the last 20 are all there are.
    EXPECT_EQ(Run({"numbers"}, ","), 0);
    EXPECT_EQ(Lines(), 53);
    EXPECT_TRUE(
        out.str().starts_with(header + "1 \t0 \t0,23 \t0 \t0,23 \t-0,23 \tnever \t \t2 \t \t\r\n"))
        << out.str();
    EXPECT_NE(
        out.str().find("\r\n5 \t2 \t0,23 \t2 \t0,23 \t1,77 \t0 \t0,00 \t0 \t7 \t07.07.2007\r\n"),
        std::string::npos)
        << out.str();

    // The N the window keeps in its settings file beside the program.
    Write(folder / "numbers_dravix.ini", "[Numbers]\nLastDraws=1\n");
    out.str("");
    // Over the last draw alone 6 / 52 = 0.12 hits are expected, and 1 - 0.12 = 0.88. The
    // difference thus follows the last N draws, while Hits still counts both.
    EXPECT_EQ(Run({"numbers"}), 0);
    EXPECT_NE(out.str().find("\tLast 1 \t"), std::string::npos);
    EXPECT_NE(
        out.str().find("\r\n5 \t2 \t0.23 \t1 \t0.12 \t0.88 \t0 \t0.00 \t0 \t7 \t07.07.2007\r\n"),
        std::string::npos)
        << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST_F(ExportTest, RunBoardWithTheThresholdsOfTheStateFile) {
    Write(folder / "6x52.txt", "7 07.07.2007 5 12 19 36 37 52\n6 06.06.2006 40 3 22 17 8 51\n");
    // "First" against 4, "Sum" (line 14) against 150; the lines between read 1.
    Write(folder / "state_dravix.txt",
          "4\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n150\r\n");
    EXPECT_EQ(Run({"runs"}, ","), 0);
    EXPECT_EQ(err.str(), "");
    const std::string text = out.str();
    EXPECT_EQ(Lines(), RunBoardRows(common::DravixGame()) + 1);
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // text begins. Both First values, 5 and 40, lie above 4, which makes one run of 2 and an
    // average of 2,00.
    EXPECT_EQ(text.rfind("Measure \tThreshold \tAbove \tBelow \tLongest above \tLongest below "
                         "\tAverage above \tAverage below \tReached \tWent on \tIndependent\r\n"
                         "First \t4 \t2 \t0 \t2 \t0 \t2,00 \t- \t0 \t- \t100,00%\r\n",
                         0),
              0u)
        << text;
    // The newest sum, 161, is above 150 and the one before, 141, is below. The current run above
    // is therefore 1 and the current run below 0, while the longest of each is 1.
    EXPECT_NE(text.find("\r\nSum \t150 \t1 \t0 \t1 \t1 \t1,00 \t1,00 \t0 \t- \t50,00%\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nFirst Even \t0.5 \t0 \t1 \t1 \t1 \t1,00 \t1,00 \t0 \t- \t50,00%\r\n"),
              std::string::npos)
        << text;
}

TEST_F(ExportTest, RunBoardOfNoDrawsReportsTheEmptyCell) {
    Write(folder / "other.txt", "");
    EXPECT_EQ(Run({"runs", (folder / "other.txt").string()}), 0);
    // The message comes once for the whole board, not once per row, and the status stays 0. All
    // rows are still written, with N in place of each figure, and the threshold is 1 without a
    // state file.
    EXPECT_EQ(err.str(), "'' is not a valid integer value\n");
    EXPECT_EQ(Lines(), RunBoardRows(common::DravixGame()) + 1);
    EXPECT_NE(out.str().find("\r\nSum \t1 \tN \tN \tN \tN \tN \tN \tN \tN \tN\r\n"),
              std::string::npos)
        << out.str();
}

TEST_F(ExportTest, TheProgramUsesTheUsersDecimalSeparator) {
    Write(folder / "6x52.txt", "1 1.1 1 2 3 4 5 6\n");
    // Goes through the real program, because the other tests pass the separator in by hand. The
    // German locale must be installed on the machine for the comma to appear. The quotes keep
    // paths with spaces whole in the shell.
    const std::string command = "LC_ALL=de_DE.UTF-8 '" DRAVIX_BIN_DIR "/dravix' --export main '" +
                                (folder / "6x52.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    // pclose returns the wait status of the shell, which is 0 only for a normal exit with status
    // 0.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_NE(text.find(" \t3,50 \t"), std::string::npos) << text;
}

TEST_F(ExportTest, AsOfBeforeOrAfterExportThroughTheProgram) {
    Write(folder / "6x52.txt", "3 3.1 1 2 3 4 5 6\n2 2.1 1 2 3 4 5 7\n1 1.1 1 2 3 4 5 8\n");
    // This run provides the output expected of the program, so the cases compare both ways in and
    // need no table written out here.
    ASSERT_EQ(Run({"table", "--as-of", "2"}), 0);
    const std::string file = std::string("'").append((folder / "6x52.txt").string()) + "'";
    const std::string dravix = "'" DRAVIX_BIN_DIR "/dravix' ";
    struct Case {
        std::string arguments;
        int status;
        std::string output;
    };
    // The option may stand before or after --export, with a space or an equals sign. Draw 4 isn't
    // in the file, and in the last case --as-of has no draw number after it; both count as a wrong
    // command line and write nothing to standard output.
    const Case cases[] = {
        {"--export table --as-of 2 " + file, 0, out.str()},
        {"--as-of=2 --export table " + file, 0, out.str()},
        {"--export table --as-of 4 " + file, 2, ""},
        {"--as-of --export table " + file, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        FILE* pipe = ::popen((dravix + c.arguments + " 2>/dev/null").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status));
        // The exit status has a meaning only when the program ended normally, which the line above
        // checks.
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(text, c.output);
    }
}

TEST_F(ExportTest, WrongCommandLine) {
    // No table name, an unknown one and one argument too many all give status 2, before any file
    // matters: none is written in this test.
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"mian"}), 2);
    EXPECT_EQ(Run({"main", "a", "b"}), 2);
    EXPECT_EQ(Run({"runs", "a", "b"}), 2);
    EXPECT_NE(err.str().find(
                  "usage: dravix --export main|table|table2|numbers|pairs|triples|runs [DRAWFILE]"),
              std::string::npos);
}

}  // namespace
}  // namespace analyzer
