// The "Numbers" and "Pairs" grids built from small hand-made histories, the
// order of a header click, and the settings file that keeps N.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "analyzer/core/numbersgrid.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

// Hand-made draws are loaded into a history, grids of text are built from it, and rows are
// compared cell by cell; the order of cells and the settings file for N are checked on their own.
// The numbers fall into groups with known answers: 1 is in the newest and the oldest draw, 2 to 6
// in the newest only, 7 to 12 in the middle one, 13 to 17 in the oldest, and 18 to 52 in none. The
// counts and skips expected below follow from these groups, so changing a draw changes them too.
const char kThreeDraws[] =
    "3 03.01.2001 1 2 3 4 5 6\r\n"
    "2 02.01.2001 7 8 9 10 11 12\r\n"
    "1 01.01.2001 1 13 14 15 16 17\r\n";

// Copies the cells into strings, so the result may outlive the grid; some callers pass a
// temporary.
std::vector<std::string> Row(const TextGrid& grid, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells.emplace_back(grid.Cell(c, row));
    return cells;
}

using Cells = std::vector<std::string>;

TEST(NumbersGridTest, HandMadeHistories) {
    struct Case {
        const char* name;
        const char* text;
        int recentCount;
        const char* separator;
        int number;
        Cells row;  // Number, Hits, Expected, Last N, Expected last N, Difference, Skip,
                    // Average, Longest, Last draw, Date
    };
    // Expected is draws x 6 / 52: three draws give 0.35, the last two 0.23. Difference is the hits
    // in the last N less their expected count, 1 - 0.23 = 0.77 for number 1. An N beyond the
    // history counts the draws there are, so N = 50 gives 2 - 0.35 = 1.65. Average skip is over
    // the misses before each hit: number 1 has 0 and then 1, so 0.50. The longest skip includes
    // the one still running, 2 for number 13.
    const Case cases[] = {
        {"no draws",
         "",
         20,
         ".",
         1,
         {"1", "0", "0.00", "0", "0.00", "0.00", "never", "", "0", "", ""}},
        {"one draw",
         "7 07.07.2007 1 2 3 4 5 6\n",
         20,
         ".",
         6,
         {"6", "1", "0.12", "1", "0.12", "0.88", "0", "0.00", "0", "7", "07.07.2007"}},
        {"never drawn in one draw",
         "7 07.07.2007 1 2 3 4 5 6\n",
         20,
         ".",
         7,
         {"7", "0", "0.12", "0", "0.12", "-0.12", "never", "", "1", "", ""}},
        {"hit newest and oldest",
         kThreeDraws,
         2,
         ".",
         1,
         {"1", "2", "0.35", "1", "0.23", "0.77", "0", "0.50", "1", "3", "03.01.2001"}},
        {"hit oldest only",
         kThreeDraws,
         2,
         ".",
         13,
         {"13", "1", "0.35", "0", "0.23", "-0.23", "2", "0.00", "2", "1", "01.01.2001"}},
        {"N larger than the history",
         kThreeDraws,
         50,
         ".",
         1,
         {"1", "2", "0.35", "2", "0.35", "1.65", "0", "0.50", "1", "3", "03.01.2001"}},
        {"decimal comma",
         kThreeDraws,
         2,
         ",",
         1,
         {"1", "2", "0,35", "1", "0,23", "0,77", "0", "0,50", "1", "3", "03.01.2001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History history(c.separator, common::DravixGame());
        // An empty text counts as read too: it gives a history without draws, not a failure.
        ASSERT_TRUE(history.LoadText(c.text, true).read);
        const TextGrid grid = BuildNumbersGrid(history, c.recentCount);
        ASSERT_EQ(grid.RowCount(), 53);
        ASSERT_EQ(grid.ColCount(), kNumbersColumns);
        EXPECT_EQ(Row(grid, 0),
                  (Cells{"Number", "Hits", "Expected", "Last " + std::to_string(c.recentCount),
                         "Expected last " + std::to_string(c.recentCount), "Difference", "Skip",
                         "Average skip", "Longest skip", "Last draw", "Date"}));
        // Row 0 is the header, so a number's row index is the number itself.
        EXPECT_EQ(Row(grid, c.number), c.row);
    }
}

TEST(NumbersGridTest, AReloadThatShrinksTheHistoryLeavesNothingBehind) {
    History history{".", common::DravixGame()};
    ASSERT_TRUE(history.LoadText(kThreeDraws, true).read);
    EXPECT_EQ(Row(BuildNumbersGrid(history, 20), 13)[1], "1");
    // Each draw has 6 x 5 / 2 = 15 pairs, and no two of these draws share more than one number, so
    // all 45 pairs differ.
    EXPECT_EQ(BuildPairsGrid(history).RowCount(), 1 + 45);

    // The second load replaces the draws of the first; nothing is added to them.
    ASSERT_TRUE(history.LoadText("9 09.09.2009 1 2 3 4 5 6\n", true).read);
    const TextGrid grid = BuildNumbersGrid(history, 20);
    // Number 13 was drawn in the old history only. Its hit, last draw and date must all be gone,
    // and its longest skip is now the one draw there is.
    EXPECT_EQ(Row(grid, 13),
              (Cells{"13", "0", "0.12", "0", "0.12", "-0.12", "never", "", "1", "", ""}));
    EXPECT_EQ(Row(grid, 1),
              (Cells{"1", "1", "0.12", "1", "0.12", "0.88", "0", "0.00", "0", "9", "09.09.2009"}));
    const TextGrid pairs = BuildPairsGrid(history);
    EXPECT_EQ(pairs.RowCount(), 1 + 15);
    // Expected is 1 x 30 / 2652 = 0.011, shown as 0.01.
    EXPECT_EQ(Row(pairs, 15), (Cells{"5", "6", "1", "0.01"}));
}

TEST(NumbersGridTest, PairsMostFrequentFirstAgainstTheExpectedCount) {
    History history{".", common::DravixGame()};
    // The added draw names 2 before 1, yet the pair must count as (1, 2) together with the one in
    // draw 3. That makes 4 x 15 = 60 pairs with one met twice, hence 59 rows.
    ASSERT_TRUE(
        history.LoadText(std::string("4 04.01.2001 2 1 40 41 42 43\n") + kThreeDraws, true).read);
    const TextGrid pairs = BuildPairsGrid(history);
    // 15 pairs per draw, (1, 2) twice; expected 4 x 30 / 2652.
    ASSERT_EQ(pairs.RowCount(), 1 + 59);
    EXPECT_EQ(Row(pairs, 0), (Cells{"First", "Second", "Count", "Expected"}));
    // The one pair with two hits leads; those with one hit follow by first and then second number,
    // from (1, 3) to (42, 43).
    EXPECT_EQ(Row(pairs, 1), (Cells{"1", "2", "2", "0.05"}));
    EXPECT_EQ(Row(pairs, 2), (Cells{"1", "3", "1", "0.05"}));
    EXPECT_EQ(Row(pairs, 59), (Cells{"42", "43", "1", "0.05"}));

    History empty{".", common::DravixGame()};
    EXPECT_EQ(BuildPairsGrid(empty).RowCount(), 1);
}

TEST(NumbersGridTest, CellOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"2", "10", true},
        {"10", "2", false},
        {"9", "10.5", true},
        {"7.5", "7,50", false},
        {"7,50", "7.5", false},
        {"7.49", "7,5", true},
        {"0.50", "never", true},
        {"never", "0", false},
        {"never", "", false},
        {"", "never", true},  // texts after the values, in the order of their texts
        {"never", "never", false},
        {"-", "-3", false},
        {"-3", "2", true},
        {"62,50%", "100,00%", true},
        {"", "3", false},
        {"31.12.2000", "01.01.2001", true},
        {"01.02.2001", "02.01.2001", false},
        {"1.2.3.4", "5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(NumbersGridTest, SortingByACountKeepsNumberOrderAmongTies) {
    History history{".", common::DravixGame()};
    ASSERT_TRUE(history.LoadText(kThreeDraws, true).read);
    const TextGrid grid = BuildNumbersGrid(history, 20);
    std::vector<int> rows(52);
    std::iota(rows.begin(), rows.end(), 1);
    // The sort must be stable: 35 numbers tie at no hits and 16 at one, and ties are to stay in
    // number order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int l, int r) { return CellLess(grid.Cell(1, l), grid.Cell(1, r)); });
    // Hits ascending: 18..52 never, then 2..17 once, then 1 twice.
    std::vector<int> byHits(35);
    // 35 places for 18 to 52, the numbers that are in no draw.
    std::iota(byHits.begin(), byHits.end(), 18);
    for (int x = 2; x <= 17; ++x)
        byHits.push_back(x);
    byHits.push_back(1);
    EXPECT_EQ(rows, byHits);
    std::vector<int> expected(52);
    std::iota(expected.begin(), expected.end(), 1);
    rows = expected;  // each sort starts from the grid's order
    // The groups of the draws already rise by skip, and "never" sorts after the values, so a right
    // comparison leaves the rows as they were.
    std::stable_sort(rows.begin(), rows.end(), [&](int l, int r) {
        return CellLess(grid.Cell(kNumbersSkipColumn, l), grid.Cell(kNumbersSkipColumn, r));
    });
    // Skip ascending: 0 for 1..6, 1 for 7..12, 2 for 13..17, "never" last.
    EXPECT_EQ(rows, expected);
}

TEST(NumbersGridTest, SettingsFileKeepsN) {
    const fs::path folder =
        fs::temp_directory_path() /
        ("dravix-numbers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what an earlier run with the same seed may have left, as the first read below relies
    // on there being no file.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / kNumbersSettingsFileName;
    EXPECT_EQ(ReadRecentCount(path), stats::kDefaultRecentCount);  // no file
    ASSERT_TRUE(SaveRecentCount(path, 137));
    EXPECT_EQ(ReadRecentCount(path), 137);

    const struct {
        const char* text;
        int n;
    } files[] = {
        {"[Numbers]\nLastDraws=0\n", stats::kDefaultRecentCount},
        {"[Numbers]\nLastDraws=abc\n", stats::kDefaultRecentCount},
        {"[Other]\nLastDraws=5\n", stats::kDefaultRecentCount},
        {"[Numbers]\r\n  LastDraws= 5 \r\n", 5},
        {"[Numbers]\nLastDraws=1234567890\n", stats::kDefaultRecentCount},
    };
    for (const auto& f : files) {
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before it is read. Binary mode keeps the line ends as written.
        std::ofstream(path, std::ios::binary) << f.text;
        EXPECT_EQ(ReadRecentCount(path), f.n) << f.text;
    }
    // Saving doesn't create a missing folder; it reports the failure by its result.
    EXPECT_FALSE(SaveRecentCount(folder / "missing" / kNumbersSettingsFileName, 5));
    fs::remove_all(folder);

    // The parser returns no value for a refused text, which leaves the choice of a fallback to its
    // caller.
    EXPECT_EQ(ParseRecentCount(" 42 "), 42);
    EXPECT_EQ(ParseRecentCount(""), std::nullopt);
    EXPECT_EQ(ParseRecentCount("0"), std::nullopt);
    EXPECT_EQ(ParseRecentCount("-3"), std::nullopt);
}

TEST(NumbersGrid, ARefusedNSaysWhyAndTheNInUse) {
    struct Case {
        const char* name;
        const char* text;
        const char* why;
    };
    // An empty reason means that the text is accepted. A refused text is quoted as typed, "000"
    // and not 0, and an empty one gets a sentence without quotes.
    const Case cases[] = {
        {"a valid N", " 42 ", ""},
        {"zero", "0", "\"0\" is no number of draws: 1 or more. The grid shows the last 20 draws."},
        {"zeros", "000",
         "\"000\" is no number of draws: 1 or more. The grid shows the last 20 draws."},
        {"empty", "", "No number of draws: 1 or more. The grid shows the last 20 draws."},
        {"letters", "x",
         "\"x\" is no number of draws: 1 or more. The grid shows the last 20 draws."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 20 is the N in use, passed in so that the message can name what the grid goes on
        // showing.
        EXPECT_EQ(RecentCountRefusal(c.text, 20), c.why);
        // The message and the parser must agree: a text has a reason exactly when it gives no
        // value.
        EXPECT_EQ(ParseRecentCount(c.text).has_value(), std::string_view(c.why).empty());
    }
}

}  // namespace
}  // namespace analyzer
