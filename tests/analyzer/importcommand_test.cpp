// dravix --import: the draw file written, its backup, the exit statuses,
// and the draws read back by --export main.
#include "analyzer/core/importcommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "analyzer/core/export.h"
#include "common/textfile.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

// Runs the command in the test's own folder, where the draw files and backups land. The messages
// gather in err over several runs, so a test that wants those of one run has to clear it first.
struct ImportCommandTest : TempFolderTest {
    std::ostringstream err;

    // A command line that does not parse gives status 2 without reaching RunImport, and then err
    // stays empty.
    int Run(std::vector<std::string> args) {
        const CommandLine line = ParseCommandLine(args);
        if (!line.error.empty()) return 2;
        return RunImport(line, folder, err);
    }
    std::string Read(const fs::path& path) {
        return common::ReadFileBytes(path).value_or("<none>");
    }
};

// The dates come with and without "st" and with long and short month names. The second draw is
// unsorted in both pools, and the third has a bonus number of 0, outside 1..12.
const char kEuroLike[] =
    "Date,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5,Lucky Star 1,Lucky Star 2\n"
    "Friday 31st January 2025,5,17,23,34,41,3,12\n"
    "Tuesday 28 Jan 2025,50,1,2,3,4,11,1\n"
    "Friday 24 Jan 2025,10,20,30,40,45,0,7\n";

TEST_F(ImportCommandTest, ATwoPoolGameIsWrittenAndReadBackByExportMain) {
    Write(folder / "history.csv", kEuroLike);
    ASSERT_EQ(Run({"--import", (folder / "history.csv").string(), "--game", "5x50+2x12"}), 0)
        << err.str();
    // The line left out takes no draw number, so the two good draws are 2 and 1, and the status is
    // still 0. The numbers keep the order of the source: 50 stays first and 11 comes before 1.
    EXPECT_EQ(Read(folder / "5x50+2x12.txt"),
              "2 31.01.2025 5 17 23 34 41 + 3 12\r\n1 28.01.2025 50 1 2 3 4 + 11 1\r\n");
    EXPECT_NE(err.str().find("line 4: the bonus number 0 is not one of 1..12"), std::string::npos)
        << err.str();
    std::ostringstream out, exportErr;
    ASSERT_EQ(RunExport({"main", "--game", "5x50+2x12"}, folder, ".", out, exportErr), 0);
    EXPECT_EQ(exportErr.str(), "");
    // The export sorts each pool, so 50 1 2 3 4 becomes 1 2 3 4 50. The measures leave the bonus
    // numbers out: 5+17+23+34+41 = 120, an average of 24.00 and 41-5 = 36.
    EXPECT_EQ(
        out.str(),
        "\u2116 \tDate of draw \tA1 \tA2 \tA3 \tA4 \tA5 \tB1 \tB2 \tMax-Min \tAverage \tOdd "
        "\tEven \tSum \tPrev \t\r\n"
        "2 \t31.01.2025 \t5 \t17 \t23 \t34 \t41 \t3 \t12 \t36 \t24.00 \t4 \t1 \t120 \t0 \t\r\n"
        "1 \t28.01.2025 \t1 \t2 \t3 \t4 \t50 \t1 \t11 \t49 \t12.00 \t2 \t3 \t60 \t0 \t\r\n");
}

TEST_F(ImportCommandTest, TheOldDrawFileIsKeptAndAnUnchangedOneGetsNoBackup) {
    Write(folder / "old.csv", "Date;N1;N2;N3\n01.01.2025;1;2;3\n");
    Write(folder / "new.csv", "Date;N1;N2;N3\n08.01.2025;4;5;6\n01.01.2025;1;2;3\n");
    ASSERT_EQ(Run({"--import", (folder / "old.csv").string(), "--game", "3x10"}), 0);
    EXPECT_FALSE(fs::exists(folder / "3x10.txt.bak"));
    // The same import again yields the same bytes, so there is nothing to back up.
    ASSERT_EQ(Run({"--import", (folder / "old.csv").string(), "--game", "3x10"}), 0);
    EXPECT_FALSE(fs::exists(folder / "3x10.txt.bak"));
    ASSERT_EQ(Run({"--import", (folder / "new.csv").string(), "--game", "3x10"}), 0);
    EXPECT_EQ(Read(folder / "3x10.txt.bak"), "1 01.01.2025 1 2 3\r\n");
    EXPECT_EQ(Read(folder / "3x10.txt"), "2 08.01.2025 4 5 6\r\n1 01.01.2025 1 2 3\r\n");
    // The name 3x10.txt.bak is already taken, so this backup gets the next one, with [1], and
    // holds the two draws just replaced.
    ASSERT_EQ(Run({"--import", (folder / "old.csv").string(), "--game", "3x10"}), 0);
    EXPECT_EQ(Read(folder / "3x10.txt.bak[1]"), "2 08.01.2025 4 5 6\r\n1 01.01.2025 1 2 3\r\n");
}

// Status 2 stands for a command line that cannot be used, 1 for a file that cannot be read or
// written or that holds no draw of the game, and 0 for a written draw file.
TEST_F(ImportCommandTest, ExitStatuses) {
    Write(folder / "words.txt", "no draws here\nnor here\n");
    Write(folder / "h.csv", "1;2;3\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    const std::string h = (folder / "h.csv").string();
    const Case cases[] = {
        {"written elsewhere",
         {"--import", h, "--game", "3x10", "--out", (folder / "x.txt").string()},
         0},
        {"no game", {"--import", h}, 2},
        {"unknown game", {"--import", h, "--game", "nonsense game"}, 2},
        {"a wrong separator", {"--import", h, "--game", "3x10", "--separator", "x"}, 2},
        {"a wrong date form", {"--import", h, "--game", "3x10", "--date-format", "x"}, 2},
        {"wrong columns", {"--import", h, "--game", "3x10", "--columns", "main=x"}, 2},
        {"--columns without --import", {"--export", "main", "--columns", "main=1"}, 2},
        {"no such file", {"--import", (folder / "none.csv").string(), "--game", "3x10"}, 1},
        {"no draw of the game", {"--import", (folder / "words.txt").string(), "--game", "3x10"}, 1},
        {"a folder in the way", {"--import", h, "--game", "3x10", "--out", folder.string()}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a failing case prints its own messages only.
        err.str("");
        EXPECT_EQ(Run(c.args), c.status) << err.str();
    }
    // The source has neither heading nor dates: the date is written as 0 and the single draw is
    // numbered 1.
    EXPECT_EQ(Read(folder / "x.txt"), "1 0 1 2 3\r\n");
}

}  // namespace
}  // namespace analyzer
