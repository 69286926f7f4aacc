// The statistics grids, the run counts, the state file and the layout of
// the State windows, as data.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "analyzer/core/history.h"
#include "analyzer/core/maingrid.h"
#include "analyzer/core/tables.h"
#include "common/textfile.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

// The document loaded from lines (Sorted checked), and its grids.
struct Loaded {
    // Members are initialised in the order declared, so history must stay above draws, which binds
    // a reference into it. The constructor body loads the text only afterwards, and the tests
    // still read the loaded draws through that reference.
    History history{".", common::DravixGame()};
    const DrawTable& draws = history.Draws();

    explicit Loaded(const std::vector<std::string>& lines) {
        history.LoadText(common::JoinLines(lines), true);
    }
    // Main hands out a reference to the history's own grid, while Table and Table2 return copies
    // that a test can keep apart from it.
    const TextGrid& Main() const { return *history.MainGrid(); }
    TextGrid Table() const { return *history.Grid(StatisticsGrid::Table); }
    TextGrid Table2() const { return *history.Grid(StatisticsGrid::Table2); }
};

// The cells of row r, in its first columns (all of them when columns is 0).
std::vector<std::string> Row(const TextGrid& grid, int r, int columns = 0) {
    std::vector<std::string> cells;
    // The clamp lets a caller ask for more columns than the grid has without reading past its
    // edge.
    for (int c = 0; c < (columns > 0 ? std::min(columns, grid.ColCount()) : grid.ColCount()); ++c)
        cells.emplace_back(grid.Cell(c, r));
    return cells;
}

using Cells = std::vector<std::string>;

TEST(NumberTable, HeadersWidthsAndTheExampleDraws) {
    // First and Last follow the order drawn, Min and Max the values: draw 6 starts with 40 and
    // ends with 51, yet its Min is 3. For draw 7 the bands hold 5+12 = 17, 19+36 = 55 and 37+52 =
    // 89, together 161. Both draws have three even and three odd numbers, so E = O is 1.
    const Loaded l({"7 07.07.2007 5 12 19 36 37 52", "6 06.06.2006 40 3 22 17 8 51"});
    const TextGrid t = l.Table();
    // One header row and one row for each draw. It is an ASSERT because the rows below are read
    // without a further check.
    ASSERT_EQ(t.RowCount(), 3);
    EXPECT_EQ(Row(t, 0), (Cells{"\u2116", "Date of draw", "First", "Last", "Min", "Max", "1..18",
                                "19..36", "37..52", "Sum of 1..18", "Sum of 19..36",
                                "Sum of 37..52", "E > O", "E < O", "E = O", "Sum"}));
    EXPECT_EQ(Row(t, 1), (Cells{"7", "07.07.2007", "5", "52", "5", "52", "2", "2", "2", "17", "55",
                                "89", "0", "0", "1", "161"}));
    // In file order although the main grid shows it sorted.
    EXPECT_EQ(Row(t, 2), (Cells{"6", "06.06.2006", "40", "51", "3", "51", "3", "1", "2", "28", "22",
                                "91", "0", "0", "1", "141"}));
    const int widths[] = {40, 70, 30, 30, 30, 30, 40, 40, 40, 75, 75, 75, 40, 40, 40, 40};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        EXPECT_EQ(t.ColWidth(c), widths[c]) << c;
}

TEST(NumberTable, BandBounds) {
    // A line with 0, 53 or 200 is no draw of 6 of 52 (the line rule), so
    // every value here lies in a band.
    const Loaded l({"1 1.1 18 19 36 37 52 1", "2 2.2 0 53 200 1 2 3", "3 3.3 2 4 6 8 10 13"});
    const TextGrid t = l.Table();
    ASSERT_EQ(l.draws.DrawCount(), 2);
    // 18 and 1 in the first band, 19 and 36 in the second, 37 and 52 in the
    // third: the columns up to "Sum".
    EXPECT_EQ(Row(t, 1, 16), (Cells{"1", "1.1", "18", "1", "1", "52", "2", "2", "2", "19", "55",
                                    "89", "0", "0", "1", "163"}));
    EXPECT_EQ(Row(t, 2)[12], "1");  // five even numbers: E > O
}

TEST(NumberTable, NoDrawsWritesTheHeaderRowOnly) {
    Loaded l({});  // a file without a correct line: one empty data row
    // The grid is built by hand with five rows, more than are needed, and given a leftover cell,
    // which shows what the builder resizes and what it leaves alone.
    TextGrid t(StatisticsColumnCount(common::DravixGame(), StatisticsGrid::Table), 5,
               kTableDefaultColWidth);
    t.SetCell(4, 1, "stale");
    BuildStatisticsGrid(l.history, StatisticsGrid::Table, l.Main(), t);
    // The header and the one empty data row remain, although DrawCount is 0.
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(Row(t, 0)[0], "\u2116");
    EXPECT_EQ(Row(t, 0)[15], "Sum");
    EXPECT_EQ(t.Cell(4, 1), "stale");  // rows past DrawCount are left as they were
    // The second argument limits the data rows copied. With 0 the stale cell in row 1 stays out of
    // the text. Cells are parted by a space and a tab, and the line ends in CR LF.
    EXPECT_EQ(CopyAllText(t, l.draws.DrawCount()),
              "\u2116 \tDate of draw \tFirst \tLast \tMin \tMax \t1..18 \t19..36 \t37..52 \tSum of "
              "1..18 \tSum of 19..36 \tSum of 37..52 \tE > O \tE < O \tE = O \tSum\r\n");
}

TEST(EvenTable, FlagsOfTheExampleDraws) {
    // Each flag is 1 when the value is even. Draw 7 has first 5, last 52, sum 161, min 5 and max
    // 52, hence 0 1 0 0 1. In draw 6 only the first number, 40, is even.
    const Loaded l({"7 07.07.2007 5 12 19 36 37 52", "6 06.06.2006 40 3 22 17 8 51"});
    const TextGrid t = l.Table2();
    ASSERT_EQ(t.RowCount(), 3);
    EXPECT_EQ(Row(t, 0),
              (Cells{"\u2116", "First Even", "Last Even", "Sum Even", "Min Even", "Max Even"}));
    EXPECT_EQ(Row(t, 1), (Cells{"7", "0", "1", "0", "0", "1"}));
    EXPECT_EQ(Row(t, 2), (Cells{"6", "1", "0", "0", "0", "0"}));
    EXPECT_EQ(t.ColWidth(0), 40);
    // Starts at 1 because the number column has its own width, checked just above.
    for (int c = 1; c < StatisticsColumnCount(common::DravixGame(), StatisticsGrid::Table2); ++c)
        EXPECT_EQ(t.ColWidth(c), 60);
    const std::string all = CopyAllText(t, l.draws.DrawCount());
    EXPECT_EQ(all,
              "\u2116 \tFirst Even \tLast Even \tSum Even \tMin Even \tMax Even\r\n"
              "7 \t0 \t1 \t0 \t0 \t1\r\n6 \t1 \t0 \t0 \t0 \t0\r\n");
}

TEST(EvenTable, NoDraws) {
    Loaded l({"junk"});
    const TextGrid t = l.Table2();
    EXPECT_EQ(CopyAllText(t, 0),
              "\u2116 \tFirst Even \tLast Even \tSum Even \tMin Even \tMax Even\r\n");
}

// A one-column grid of values under a header, as a table window holds them.
TextGrid Column(const std::vector<std::string>& values) {
    // One row more than there are values, for the header. With no values the grid is the header
    // alone, which is the "no rows" case below.
    TextGrid g(1, static_cast<int>(values.size()) + 1, 40);
    g.SetCell(0, 0, "Sum");
    for (size_t i = 0; i < values.size(); ++i)
        g.SetCell(0, static_cast<int>(i) + 1, values[i]);
    return g;
}

// A run starts at the first data row and ends at the first value that fails the comparison, so
// later matches do not count. With 180, 175, 120, 200 and threshold 150, the run above is 2: 120
// stops it and 200 is never added. The comparison is strict, so a value equal to the threshold
// ends both runs.
TEST(RunCounts, AboveAndBelowTheThreshold) {
    struct Case {
        const char* name;
        std::vector<std::string> values;
        const char* threshold;
        // The results are text and not numbers, because a threshold that cannot be read as a
        // number gives "N" in place of a count.
        const char* above;
        const char* below;
    };
    const Case cases[] = {
        {"between the values", {"180", "175", "120", "200"}, "150", "2", "0"},
        {"above most", {"180", "175", "120", "200"}, "190", "0", "3"},
        {"equal to the first ends both", {"180", "175", "120", "200"}, "180", "0", "0"},
        {"between integers", {"1", "1", "0"}, "0.5", "2", "0"},
        {"18.5 splits cleanly", {"18", "17", "19"}, "18.5", "0", "2"},
        {"every row above", {"3", "4", "5"}, "1", "3", "0"},
        {"every row below", {"0", "0"}, "1", "0", "2"},
        {"flags under threshold 1", {"1", "0", "0", "1"}, "1", "0", "0"},
        {"flags under threshold 0", {"1", "1", "0"}, "0", "2", "0"},
        {"negative and exponent thresholds", {"5", "-2"}, "-1e0", "1", "0"},
        {"padded threshold", {"5"}, " 4 ", "1", "0"},
        {"comma is no separator", {"5"}, "1,5", "N", "N"},
        {"empty", {"5"}, "", "N", "N"},
        {"not a number", {"5"}, "abc", "N", "N"},
        {"no rows", {}, "1", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextGrid g = Column(c.values);
        EXPECT_EQ(CountRunAbove(c.threshold, g, 0).text, c.above);
        EXPECT_EQ(CountRunBelow(c.threshold, g, 0).text, c.below);
    }
}

TEST(RunCounts, CellWithoutAnIntegerStopsTheCount) {
    // The 5 is above 1, so the run goes on to the empty cell, which is no integer. The result then
    // carries that cell's text for the message.
    const TextGrid g = Column({"5", "", "7"});
    const RunCount above = CountRunAbove("1", g, 0);
    ASSERT_TRUE(above.notInteger.has_value());
    EXPECT_EQ(*above.notInteger, "");
    EXPECT_EQ(NotIntegerMessage(*above.notInteger), "'' is not a valid integer value");
    // A run that ends before the bad cell never reads it.
    EXPECT_EQ(CountRunBelow("1", g, 0).text, "0");
    // The very first cell can stop the count too, and its text is handed back unchanged.
    EXPECT_EQ(*CountRunAbove("0", Column({"x1"}), 0).notInteger, "x1");
    EXPECT_EQ(CountRunAbove("abc", Column({"x1"}), 0).text, "N");  // no number, nothing read
}

TEST(StateFile, TextAndLines) {
    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() /
        ("state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // One threshold for each line the game's state file holds. Two entries are then changed so
    // that an empty line and a longer one are covered as well.
    std::vector<std::string> fourteen(StateFileLines(common::DravixGame()), "1");
    fourteen[7] = "18.5";
    fourteen[3] = "";
    const std::string text = StateFileText(fourteen);
    // The empty entry keeps its line end. Without it each later threshold would move up one line
    // and belong to another measure.
    EXPECT_EQ(text.substr(0, 29), "1\r\n1\r\n1\r\n\r\n1\r\n1\r\n1\r\n18.5\r\n1\r\n");
    // Every "1" three bytes, the empty line two, "18.5" six.
    EXPECT_EQ(text.size(), (fourteen.size() - 2) * 3 + 2 + 6u);
    ASSERT_TRUE(common::SaveFileAtomically(path, text));
    EXPECT_EQ(ReadStateFile(path, common::DravixGame()), fourteen);

    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the next line reads it. A file with fewer lines than the game has gives just those it
    // holds.
    std::ofstream(path, std::ios::binary) << "a\rb\rc";  // CR only, no final line end
    EXPECT_EQ(ReadStateFile(path, common::DravixGame()), (std::vector<std::string>{"a", "b", "c"}));
    std::string many;
    for (int i = 1; i <= 20; ++i)
        many += std::to_string(i) + "\n";
    std::ofstream(path, std::ios::binary) << many;
    // Twenty lines ended by LF alone were written, and the last one kept must read "14".
    const auto lines = ReadStateFile(path, common::DravixGame());
    // Lines after the fourteenth (the last measure's) are ignored.
    ASSERT_EQ(lines->size(), static_cast<size_t>(StateFileLines(common::DravixGame())));
    EXPECT_EQ(lines->back(), std::to_string(StateFileLines(common::DravixGame())));
    fs::remove(path);
    // A file that is not there gives no value at all, which a caller can tell apart from a list of
    // lines.
    EXPECT_FALSE(ReadStateFile(path, common::DravixGame()).has_value());
    EXPECT_EQ(StateFileNotWrittenMessage("/x/state_dravix.txt"),
              "Error - file /x/state_dravix.txt cannot be written!");
}

using FileStampTest = TempFolderTest;

// Each case prepares the file, takes a stamp, lets another program act and then asks whether the
// file changed. Equal bytes are not enough for "unchanged": a second save or a new time alone
// counts as a change.
TEST_F(FileStampTest, ASaveNoticesWhatAnotherProgramDidSinceTheRead) {
    namespace fs = std::filesystem;
    const fs::path path = folder / "state_dravix.txt";
    const std::string ours =
        StateFileText(std::vector<std::string>(StateFileLines(common::DravixGame()), "1"));
    struct Case {
        const char* name;
        bool thereWhenRead;
        // A plain function pointer, so the lambdas below can capture nothing and get the path and
        // the text as arguments.
        void (*since)(const fs::path&, const std::string&);
        bool changed;
    };
    const Case cases[] = {
        {"untouched", true, [](const fs::path&, const std::string&) {}, false},
        {"saved again by another program, the same bytes", true,
         [](const fs::path& p, const std::string& text) {
             // A failed ASSERT leaves only this lambda; the loop below still goes on to its own
             // checks.
             ASSERT_TRUE(common::SaveFileAtomically(p, text));
         },
         true},
        {"written over in place, longer", true,
         [](const fs::path& p, const std::string& text) {
             std::ofstream(p, std::ios::binary) << text << "2\r\n";
         },
         true},
        {"touched: the same bytes and inode, another time", true,
         [](const fs::path& p, const std::string&) {
             // The time moves back, not forward, so a test for "newer than the stamp" would miss
             // it. A whole hour differs however coarse the file system's clock is.
             fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
         },
         true},
        {"created where there was none", false,
         [](const fs::path& p, const std::string& text) {
             ASSERT_TRUE(common::SaveFileAtomically(p, text));
         },
         true},
        {"still none", false, [](const fs::path&, const std::string&) {}, false},
        {"removed: nothing of theirs to lose", true,
         [](const fs::path& p, const std::string&) { fs::remove(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind. Removing a file that does not exist is no
        // error, so the first case passes here too.
        fs::remove(path);
        if (c.thereWhenRead) {
            ASSERT_TRUE(common::SaveFileAtomically(path, ours));
        }
        // The stamp has to be taken between the save and the other program's action: earlier it
        // would report our own save, later it would miss theirs.
        const FileStamp read = StampOf(path);
        EXPECT_EQ(read.exists, c.thereWhenRead);
        c.since(path, ours);
        EXPECT_EQ(ChangedSince(path, read), c.changed);
        // Read again, the file is as it was read.
        EXPECT_FALSE(ChangedSince(path, StampOf(path)));
    }
    EXPECT_EQ(StateFileChangedQuestion("/x/state_dravix.txt"),
              "The thresholds in /x/state_dravix.txt were changed by another program since State "
              "read them.\n\nOverwrite them with the thresholds of State, or keep theirs?");
}

}  // namespace
}  // namespace analyzer
