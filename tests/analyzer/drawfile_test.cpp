// The draw file: the line rule, the conversion of the numbers, the draw
// table, the measures, and the main grid built from them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "analyzer/core/drawfile.h"
#include "analyzer/core/history.h"
#include "analyzer/core/loadmessages.h"
#include "analyzer/core/maingrid.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

// One draw of the 6-of-52 game.
using Draw = std::array<uint8_t, 6>;

// Starts from six zeros, so places that ParseNumbers leaves unwritten read as 0. The test with a
// blank string relies on this.
Draw Numbers(const std::string& numbers) {
    Draw d{};
    ParseNumbers(numbers, d.data(), 6);
    return d;
}

// One input line and what CheckLine must make of it. The three expected fields stay at their
// defaults for rejected lines, because the loop goes on to the next case before comparing them.
struct LineCase {
    const char* name;
    std::string line;
    bool correct;
    const char* drawNumber = "";
    const char* date = "";
    // The numbers in the order of the line, not sorted: CheckLine and ParseNumbers leave the order
    // alone.
    Draw numbers = {};
};

TEST(CheckLine, AcceptsExactlyTheEightTokenLines) {
    const LineCase cases[] = {
        {"typical",
         "1234 12.03.2005 5 17 23 34 41 50",
         true,
         "1234",
         "12.03.2005",
         {5, 17, 23, 34, 41, 50}},
        {"tabs between tokens", "1\t2.3\t4\t5\t6\t7\t8\t9", true, "1", "2.3", {4, 5, 6, 7, 8, 9}},
        {"repeated spaces and padding",
         "  7   01.01.2001  1  2   3 4 5  6  ",
         true,
         "7",
         "01.01.2001",
         {1, 2, 3, 4, 5, 6}},
        {"control bytes at the ends and inside",
         "\x01\x1f 9 1.1\x0b"
         "1 2 3 4 5 6 \x1f",
         true,
         "9",
         "1.1",
         {1, 2, 3, 4, 5, 6}},
        {"leading zeros",
         "0001 1.1 05 017 1 02 052 009",
         true,
         "0001",
         "1.1",
         {5, 17, 1, 2, 52, 9}},
        {"long zero padding is still 5",
         "1 1.1 0000000000000000000005 2 3 4 1 6",
         true,
         "1",
         "1.1",
         {5, 2, 3, 4, 1, 6}},
        {"date of dots only", "1 .. 1 2 3 4 5 6", true, "1", "..", {1, 2, 3, 4, 5, 6}},
        {"DEL is no separator", "9 1.1 1 2 3 4 5 6\x7f", false},
        {"empty line", "", false},
        {"blank line", " \t ", false},
        {"six tokens", "1 2 3 4 5 6", false},
        {"seven tokens", "1 1.1 1 2 3 4 5", false},
        {"nine tokens", "1 1.1 1 2 3 4 5 6 7", false},
        {"date with slashes", "1 12/03/2005 1 2 3 4 5 6", false},
        {"sign in a number", "1 1.1 -1 2 3 4 5 6", false},
        {"plus sign", "1 1.1 +1 2 3 4 5 6", false},
        {"comma", "1 1.1 1,2 3 4 5 6 7", false},
        {"letter in draw number", "1a 1.1 1 2 3 4 5 6", false},
        {"dot in a number", "1 1.1 1.5 2 3 4 5 6", false},
        {"byte 128 and above", "1 1.1 1 2 3 4 5 6\xB9", false},
        {"number 0", "1 1.1 0 2 3 4 5 6", false},
        {"number 53", "1 1.1 1 2 3 4 5 53", false},
        {"a number twice", "1 1.1 7 2 3 4 5 7", false},
        {"twice, once with leading zeros", "1 1.1 7 2 3 4 5 007", false},
        {"number 256", "1 1.1 256 2 3 4 5 6", false},
        {"number 300", "1 1.1 1 2 3 4 5 300", false},
        {"number too long for an int", "1 1.1 1 2 3 4 5 99999999999999999999", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrawLine line;
        // A wrong verdict ends the whole test at this case, since the fields compared below mean
        // nothing unless the line was accepted.
        ASSERT_EQ(CheckLine(c.line, common::DravixGame(), line), c.correct);
        if (!c.correct) continue;
        EXPECT_EQ(line.drawNumber, c.drawNumber);
        EXPECT_EQ(line.date, c.date);
        // CheckLine hands the six numbers over as text, so they are converted here the way a load
        // needs them. "0000000000000000000005" must come out as 5 and "052" as 52.
        Draw numbers{};
        ParseNumbers(line.numbers, numbers.data(), 6);
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(ParseNumbers, AnythingButDigitsSeparates) {
    // The conversion has no range rule of its own: 0 and 255 pass through here, while CheckLine
    // refuses both 0 and 53. Lines must therefore be checked before they are converted.
    EXPECT_EQ(Numbers("05 17 0 255 009 52"), (Draw{5, 17, 0, 255, 9, 52}));
    // Seven values for six places: the 7 is dropped and nothing is written past the array.
    EXPECT_EQ(Numbers("1\t2 ,3..4  5x6 7"), (Draw{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Numbers(" "), (Draw{}));  // nothing written
}

TEST(SortNumbers, AscendingByByteValue) {
    Draw d{40, 3, 22, 17, 8, 51};
    SortNumbers(d.data(), 6);
    EXPECT_EQ(d, (Draw{3, 8, 17, 22, 40, 51}));
    // Only the first two places are sorted. The 1 in the third stays where it is, although it is
    // smaller than both 5 and 9.
    Draw partial{9, 5, 1, 0, 0, 0};
    SortNumbers(partial.data(), 2);
    EXPECT_EQ(partial, (Draw{5, 9, 1, 0, 0, 0}));
}

TEST(SplitLines, EveryLineEndAndTheNul) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(common::SplitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(common::SplitLines("a\rb\nc"), (Lines{"a", "b", "c"}));
    // LF ends "a", then CR LF counts as one line end and closes an empty line. Taking CR and LF
    // apart would give a second empty line and shift the line numbers in the messages.
    EXPECT_EQ(common::SplitLines("a\n\r\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(common::SplitLines("a\n\rb"), (Lines{"a", "", "b"}));  // LF then a lone CR
    // The explicit length 7 carries the NUL and the text after it into the string; a plain literal
    // would stop at the NUL. The text ends there, so "c" and "d" are no lines.
    EXPECT_EQ(common::SplitLines(std::string("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
    EXPECT_EQ(common::SplitLines(""), Lines{});
    // A line end closes a line even when nothing stands before it, so this is one empty line,
    // while the empty text above has none.
    EXPECT_EQ(common::SplitLines("\r\n"), (Lines{""}));
}

TEST(Measures, OfOneDraw) {
    // Deliberately unsorted, so that the measures can't rely on the order: 51 - 3 = 48, the sum is
    // 141, 141 / 6 = 23.5, and the odd numbers are 3, 17 and 51.
    const Draw d{40, 3, 22, 17, 8, 51};
    EXPECT_EQ(CalcMaxMin(d), 48);
    EXPECT_EQ(CalcSum(d), 141);
    EXPECT_EQ(CountOdd(d), 3);
    EXPECT_EQ(CountEven(d), 3);
    // The measures take spans of other lengths too: of 40 and 3, one is odd.
    EXPECT_EQ(CountOdd(std::span(d).first(2)), 1);
    EXPECT_DOUBLE_EQ(CalcAverage(d), 23.5);
    // The ends of the byte range: a difference of 255 must not wrap or turn negative.
    const Draw z{0, 0, 0, 0, 0, 255};
    EXPECT_EQ(CalcMaxMin(z), 255);
    EXPECT_EQ(CountEven(z), 5);  // 0 is even
}

// Row 0 is the newest draw, so the draw before row i is row i + 1. The oldest row has nothing to
// compare with and gives 0.
TEST(Measures, PrevCountsSharedNumbersWithTheDrawBefore) {
    DrawTable t{common::DravixGame()};
    const Draw newest{1, 2, 3, 4, 5, 6};
    const Draw before{6, 5, 10, 11, 12, 1};
    const Draw oldest{1, 2, 3, 4, 5, 6};
    t.SetDraw(newest.data(), 0);
    t.SetDraw(before.data(), 1);
    // The same row is measured before and after a third draw is set. It gives 0 while it is the
    // last row and 3 once row 2 exists, so the result depends on how many draws the table holds.
    EXPECT_EQ(CalcPrev(t, 1), 0);  // the last row has no earlier draw
    t.SetDraw(oldest.data(), 2);
    ASSERT_EQ(t.DrawCount(), 3);
    // 1, 5 and 6 are in both draws. Their places differ, so the count goes by value and not by
    // position.
    EXPECT_EQ(CalcPrev(t, 0), 3);
    EXPECT_EQ(CalcPrev(t, 1), 3);
    EXPECT_EQ(CalcPrev(t, 2), 0);
}

// Loads lines the way the window does (Sorted as given) into the document.
struct Loaded {
    explicit Loaded(std::string separator = ".")
        : history(std::move(separator), common::DravixGame()) {}
    History history{".", common::DravixGame()};
    // Refers to the table inside history, so it shows the draws of the latest load. It must be
    // declared after history, because members are initialized in the order of declaration.
    const DrawTable& table = history.Draws();
    // The result of the last Load of this struct. Tests that call history.Load directly keep a
    // report of their own, and BadLines doesn't see it.
    LoadReport report;

    void Load(const std::vector<std::string>& fileLines, bool sorted) {
        report = history.LoadText(common::JoinLines(fileLines), sorted);
    }
    // Asks for the current grid on each call, so that reads after a reload see the new one. A test
    // that needs the old grid holds its shared_ptr.
    const TextGrid& Grid() const { return *history.MainGrid(); }
    // Row 0 holds the headers, so draw i of the table is found in row i + 1.
    std::vector<std::string> Row(int r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < Grid().ColCount(); ++c)
            cells.emplace_back(Grid().Cell(c, r));
        return cells;
    }
    // The bad line numbers of the message, "" when there is none.
    std::string BadLines() const {
        const std::string prefix = "Error - incorrect lines: ";
        if (report.messages.empty()) return "";
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns a string.
        EXPECT_EQ(report.messages.size(), 1u);
        EXPECT_EQ(report.messages[0].substr(0, prefix.size()), prefix);
        return report.messages[0].substr(prefix.size());
    }
};

TEST(MainGrid, RowsOfDrawsAndMeasures) {
    Loaded l;
    l.Load({"3 03.01.2001 40 3 22 17 8 51", "2 02.01.2001 5 12 19 36 37 52",
            "1 01.01.2001 5 6 7 8 9 10"},
           true);
    ASSERT_EQ(l.table.DrawCount(), 3);
    EXPECT_EQ(l.Grid().RowCount(), 4);
    using Row = std::vector<std::string>;
    // Fifteen columns: two for the draw, six numbers, six measures and a blank one at the end.
    EXPECT_EQ(l.Row(0), (Row{"\u2116", "Date of draw", "A1", "A2", "A3", "A4", "A5", "A6",
                             "Max-Min", "Average", "Odd", "Even", "Sum", "Prev", ""}));
    // The numbers are shown ascending because the load asked for it. Max-Min is padded on the left
    // to six characters, and Prev is 0 because this draw shares no number with the 5 12 19 36 37
    // 52 below it.
    EXPECT_EQ(l.Row(1), (Row{"3", "03.01.2001", "3", "8", "17", "22", "40", "51", "    48", "23.50",
                             "3", "3", "141", "0", ""}));
    // 52 - 5 = 47 and 161 / 6 = 26.83 after rounding. Prev is 1 for the 5, which the oldest draw
    // has too.
    EXPECT_EQ(l.Row(2), (Row{"2", "02.01.2001", "5", "12", "19", "36", "37", "52", "    47",
                             "26.83", "3", "3", "161", "1", ""}));
    EXPECT_EQ(l.Row(3)[13], "0");
    const int widths[] = {40, 70, 25, 25, 25, 25, 25, 25, 50, 50, 30, 30, 30, 30, 25};
    // The loop runs to kMainColumns while the table above has fifteen entries. A new column needs
    // a width here as well, or the loop reads past the array.
    for (int c = 0; c < kMainColumns; ++c)
        EXPECT_EQ(l.Grid().ColWidth(c), widths[c]) << c;
}

TEST(MainGrid, SortedChangesTheDisplayOnly) {
    for (bool sorted : {true, false}) {
        SCOPED_TRACE(sorted);
        Loaded l;
        l.Load({"1 1.1 40 3 22 17 8 51"}, sorted);
        // The table must keep the order of the file for both settings, since statistics such as
        // First and Last depend on it. Only the cells of the grid are sorted.
        Draw d;
        l.table.GetDraw(d.data(), 0);
        EXPECT_EQ(d, (Draw{40, 3, 22, 17, 8, 51}));
        EXPECT_EQ(l.Grid().Cell(2, 1), sorted ? "3" : "40");
        // 51 is both the last and the largest number of the line, so this cell and Max-Min are the
        // same for either setting.
        EXPECT_EQ(l.Grid().Cell(7, 1), "51");
        EXPECT_EQ(l.Grid().Cell(8, 1), "    48");
    }
}

TEST(MainGrid, BadLinesAreSkippedAndListedDescending) {
    // Ten identical lines: a repeated draw number, date or draw is no reason to reject a line.
    std::vector<std::string> lines(10, "1 1.1 1 2 3 4 5 6");
    lines[2] = "bad";
    lines[6] = "1 1.1 1 2 3 4 5 300";
    lines[9] = "";
    Loaded l;
    l.Load(lines, true);
    EXPECT_EQ(l.BadLines(), "10 7 3 ");
    // The function only puts the prefix before a list that is already made; the order of the
    // numbers comes from the load.
    EXPECT_EQ(IncorrectLinesMessage("10 7 3 "), "Error - incorrect lines: 10 7 3 ");
    EXPECT_EQ(l.table.DrawCount(), 7);
}

TEST(MainGrid, NoCorrectLineLeavesOneEmptyDataRow) {
    Loaded l;
    // Loads two draws first, so that the second load has something to clear. Without this the test
    // would pass even if old draws stayed in the table.
    l.Load({"1 1.1 1 2 3 4 5 6", "2 2.2 1 2 3 4 5 6"}, true);
    l.Load({"junk"}, true);
    EXPECT_EQ(l.BadLines(), "1 ");
    EXPECT_EQ(l.table.DrawCount(), 0);
    // The header and one blank row: the grid doesn't shrink to the header alone when there are no
    // draws.
    EXPECT_EQ(l.Grid().RowCount(), 2);
    for (int c = 0; c < kMainColumns; ++c)
        EXPECT_EQ(l.Grid().Cell(c, 1), "") << c;
}

TEST(MainGrid, ReloadKeepsNoDrawOfTheLongerLoadBefore) {
    Loaded l;
    std::vector<std::string> ten;
    // The first number runs from 11 to 20 and so never repeats one of 2 to 6, which would make the
    // line incorrect.
    for (int i = 1; i <= 10; ++i)
        ten.push_back(std::to_string(i) + " 1.1 " + std::to_string(i + 10) + " 2 3 4 5 6");
    l.Load(ten, false);
    // The shared pointer keeps this grid alive over the reload. Loading must build a new grid and
    // not rewrite the one already handed out.
    const std::shared_ptr<const TextGrid> before = l.history.MainGrid();
    l.Load({"100 1.1 50 51 52 1 2 3", "99 1.1 1 2 3 4 5 6", "98 1.1 7 8 9 10 11 12"}, false);
    EXPECT_EQ(l.table.DrawCount(), 3);
    const DrawNumbers last = l.table[l.table.DrawCount() - 1];  // no draw of the ten is left
    EXPECT_EQ(std::vector<int>(last.begin(), last.end()), (std::vector<int>{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(l.Grid().RowCount(), 4);
    // Row 3 held a draw with others below it in the longer load. Now it is the last one, so its
    // Prev may not count numbers of a draw that is gone.
    EXPECT_EQ(l.Grid().Cell(13, 3), "0");  // Prev of the new last row
    // A grid handed out before the reload stays as it was.
    EXPECT_EQ(before->RowCount(), 11);
    EXPECT_EQ(before->Cell(0, 1), "1");
}

TEST(MainGrid, HundredThousandDrawsLoadWhole) {
    std::vector<std::string> lines;
    // Counts down because files list the newest draw first, so draw 1 lands in the last grid row,
    // 100000.
    for (int i = 100000; i >= 1; --i) {
        // i % 46 + 7 lies between 7 and 52, so it stays in the range of the game and never equals
        // one of the fixed numbers 2 to 6. Each line is thus correct.
        lines.push_back(std::to_string(i) + " 1.1 " + std::to_string(i % 46 + 7) + " 2 3 4 5 6");
    }
    Loaded l;
    l.Load(lines, true);
    EXPECT_EQ(l.BadLines(), "");
    EXPECT_EQ(l.table.DrawCount(), 100000);
    EXPECT_EQ(l.Grid().RowCount(), 100001);
    EXPECT_EQ(l.Grid().Cell(0, 100000), "1");
}

TEST(MainGrid, AverageUsesTheGivenDecimalSeparator) {
    Loaded l(",");
    l.Load({"1 1.1 1 2 3 4 5 6"}, true);
    // 21 / 6 = 3.5, shown with two decimals and the separator given to the constructor.
    EXPECT_EQ(l.Grid().Cell(9, 1), "3,50");
}

TEST(LoadReport, MissingFileChangesNothing) {
    Loaded l;
    l.Load({"1 1.1 1 2 3 4 5 6"}, true);
    // Asks for unsorted after a sorted load, so that the check of Sorted below shows that a failed
    // load leaves this setting alone too.
    const LoadReport report = l.history.Load("/nonexistent/6x52.txt", false);
    EXPECT_FALSE(report.read);
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"Error - file /nonexistent/6x52.txt not found!"});
    EXPECT_EQ(l.history.DrawCount(), 1);
    EXPECT_TRUE(l.history.Sorted());
}

TEST(LoadReport, BeforeAnyLoadTheGridHasFiveRowsWithHeaders) {
    // No load at all: the grids exist from construction, with the header row and four rows below
    // it, so callers needn't test for a missing grid.
    const History history{".", common::DravixGame()};
    EXPECT_EQ(history.MainGrid()->RowCount(), 5);
    EXPECT_EQ(history.MainGrid()->Cell(1, 0), "Date of draw");
    EXPECT_EQ(history.Grid(StatisticsGrid::Table)->RowCount(), 5);
}

TEST(LoadReport, IncorrectLinesListAtMostAHundredNumbers) {
    struct Case {
        int lines;
        int bad;  // the last `bad` lines are bad
        std::string expectedEnd;
    };
    const Case cases[] = {
        {100, 100, " 3 2 1 "},
        {101, 101, " 4 3 2 ... and 1 more"},
        {1005, 1000, " 907 906 ... and 900 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Empty lines are incorrect, so every line starts out bad, and the loop below makes the
        // first lines - bad of them good.
        std::vector<std::string> lines(static_cast<size_t>(c.lines), "");
        for (int i = 0; i < c.lines - c.bad; ++i)
            lines[static_cast<size_t>(i)] = "1 1.1 1 2 3 4 5 6";
        Loaded l;
        l.Load(lines, true);
        const std::string listed = l.BadLines();
        // Descending from the last line, 100 numbers at most.
        EXPECT_EQ(listed.substr(0, std::to_string(c.lines).size() + 1),
                  std::to_string(c.lines) + " ");
        // Compares the tail only. The spaces are counted next, which fixes how many numbers stand
        // between the start and this tail.
        EXPECT_EQ(listed.substr(listed.size() - c.expectedEnd.size()), c.expectedEnd);
        // Each number brings one space after it. The ending "... and 900 more" adds three, so a
        // shortened list has 103 spaces.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), ' '),
                  std::min(c.bad, 100) + (c.bad > 100 ? 3 : 0));
        EXPECT_EQ(l.table.DrawCount(), c.lines - c.bad);
    }
}

TEST(LoadReport, ByteOrderMarkAtTheStartIsSkipped) {
    Loaded l;
    // The mark is a literal of its own, because a hex escape takes in all the hex digits that
    // follow: "\xBF2" would be read as one character.
    l.Load({"\xEF\xBB\xBF"
            "2 02.01.2001 1 2 3 4 5 6",
            "1 01.01.2001 7 8 9 10 11 12"},
           true);
    EXPECT_EQ(l.BadLines(), "");
    EXPECT_EQ(l.table.DrawCount(), 2);
    EXPECT_EQ(l.Grid().Cell(0, 1), "2");
    // Only at the start: elsewhere it is an incorrect line's bytes.
    l.Load({"2 02.01.2001 1 2 3 4 5 6",
            "\xEF\xBB\xBF"
            "1 01.01.2001 7 8 9 10 11 12"},
           true);
    EXPECT_EQ(l.BadLines(), "2 ");
}

// Runs load in a child process whose address space may grow by at most
// limitBytes beyond what it holds at the start; true when the load completes
// there. (AddressSanitizer reserves address space of its own: the limit
// would mean nothing under it.)
template <typename Load>
bool CompletesWithin(size_t limitBytes, Load&& load) {
    // The limit is set in a child process, since lowering the hard limit can't be undone by an
    // ordinary process and would hold for all later tests.
    const pid_t pid = ::fork();
    // The child leaves with _exit, so it doesn't return into the test runner or run the exit
    // handlers of the parent. Its exit status is the only result that comes back: 0 for a load
    // that completed.
    if (pid == 0) {
        // The first field of statm is the whole size of the process in pages. The limit is this
        // size plus the allowance, so what the test program already holds isn't charged to the
        // load.
        size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) + limitBytes;
        const rlimit rl{limit, limit};
        ::_exit(::setrlimit(RLIMIT_AS, &rl) == 0 && load() ? 0 : 1);
    }
    int status = 0;
    // pid is tested first because waitpid with -1 would wait for any child. A child ended by a
    // signal, as after an uncaught bad_alloc, fails WIFEXITED and counts as not completed.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST(LoadReport, HostileFilesLoadInMemoryProportionalToTheirSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not hold under AddressSanitizer";
#endif
    // 32 MiB, which is over 33 million lines for the one-byte case. Anything stored per line, such
    // as a string object for each, would soon exceed the allowance of 64 MiB.
    constexpr size_t kBytes = 32 << 20;
    const struct {
        const char* name;
        std::string line;
    } cases[] = {{"empty lines", "\n"}, {"bad lines", "bad\r\n"}, {"draws", "1 1.1 1 2 3 4 5 6\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Reserved at once, so that growing the string leaves no freed blocks or spare capacity
        // that would already be part of the size measured at the start.
        text.reserve(kBytes);
        while (text.size() + c.line.size() <= kBytes)
            text += c.line;
        // The text is there already; the load may use twice its size more.
        EXPECT_TRUE(CompletesWithin(2 * kBytes, [&] {
            History history{".", common::DravixGame()};
            const LoadReport report = history.LoadText(text, true);
            // The message must stay short however many lines are bad. The longest here has a
            // prefix of 25 characters, 100 numbers of 8 digits with a space each and an ending of
            // 21, which makes 946.
            return report.read && (report.messages.empty() || report.messages[0].size() < 1000);
        }));
    }
}

TEST(LoadReport, OnlyRegularFilesAreRead) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dravix-regular-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Nobody writes to this pipe, so simply opening it for reading would block. The kind of file
    // must be found out before that.
    const std::filesystem::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A folder, a pipe that would block, a device that never ends and one that is empty. The last
    // would pass as an empty draw file if only the contents were judged.
    for (const std::filesystem::path& path :
         {folder, fifo, std::filesystem::path("/dev/zero"), std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(path);
        History history{".", common::DravixGame()};
        const LoadReport report = history.Load(path, true);  // returns at once, reads nothing
        EXPECT_FALSE(report.read);
        EXPECT_EQ(report.messages, std::vector<std::string>{"Error - file " + path.string() +
                                                            " is not a regular file!"});
    }
    std::filesystem::remove_all(folder);
}

TEST(LoadReport, EachCauseHasItsMessageAndTheAbsolutePath) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("dravix-causes-" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    // "1 01." as UTF-16 with the low byte first. The length is given because of the NULs, and the
    // literal is split so that "\0" doesn't take the digit after it into its octal escape.
    std::ofstream(folder / "utf16.txt", std::ios::binary) << std::string(
        "1\0 \0"
        "0\0"
        "1\0.\0",
        10);  // no byte order mark
    // The same folder seen from the working folder, so the cases can pass a relative path and
    // expect the absolute one in the message.
    const fs::path relative = fs::relative(folder, fs::current_path());
    struct Case {
        const char* what;
        fs::path path;
        std::string message;
    };
    const Case cases[] = {
        {"missing, named relative to the working folder", relative / "6x52.txt",
         "Error - file " + (folder / "6x52.txt").string() + " not found!"},
        {"with . and .. parts", folder / "sub" / ".." / "." / "6x52.txt",
         "Error - file " + (folder / "6x52.txt").string() + " not found!"},
        {"a folder", relative / "sub",
         "Error - file " + (folder / "sub").string() + " is not a regular file!"},
        {"UTF-16 without its mark", folder / "utf16.txt",
         "Error - file " + (folder / "utf16.txt").string() +
             " is UTF-16 text without a byte order mark!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        // One draw is loaded before each failing load, so the count of 1 below shows that the
        // document was kept, not that it was empty.
        l.Load({"1 1.1 1 2 3 4 5 6"}, true);
        const LoadReport report = l.history.Load(c.path, false);
        EXPECT_FALSE(report.read);
        EXPECT_EQ(report.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(l.history.DrawCount(), 1);  // the document as it was
    }
    fs::remove_all(folder);
}

TEST(LoadReport, AFileThatCannotBeReadSaysWhy) {
    using Kind = common::ReadError::Kind;
    // Calls the message function with error codes directly, since a file that really gives EIO
    // can't be made at will. EACCES and EPERM share one wording.
    EXPECT_EQ(ReadErrorMessage("/d/6x52.txt", {Kind::Unreadable, EACCES}),
              "Error - file /d/6x52.txt cannot be read: permission denied!");
    EXPECT_EQ(ReadErrorMessage("/d/6x52.txt", {Kind::Unreadable, EPERM}),
              "Error - file /d/6x52.txt cannot be read: permission denied!");
    EXPECT_EQ(ReadErrorMessage("/d/6x52.txt", {Kind::Unreadable, EIO}),
              "Error - file /d/6x52.txt cannot be read: input/output error!");
    EXPECT_EQ(ReadErrorMessage("/d/6x52.txt", {Kind::NotRegularFile, 0}),
              "Error - file /d/6x52.txt is not a regular file!");
    EXPECT_EQ(ReadErrorMessage("/d/6x52.txt", {Kind::Missing, 0}),
              "Error - file /d/6x52.txt not found!");
}

TEST(LoadReport, UnicodeTextWithItsByteOrderMarkIsRead) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("dravix-unicode-" + std::to_string(::getpid()) + ".txt");
    const std::string text =
        "2 02.01.2001 5 12 19 36 37 52\r\n1 01.01.2001 5 6 7 8 9 10\r\nbad\r\n";
    // Each character as a code unit of width bytes, after the mark.
    const auto encode = [&](const std::string& mark, size_t width, bool bigEndian) {
        std::string bytes = mark;
        for (const char c : text) {
            std::string unit(width, '\0');
            // The text is plain ASCII, so one byte of the unit holds the character and the others
            // are 0. '2' becomes 32 00 in UTF-16LE and 00 32 in UTF-16BE.
            unit[bigEndian ? width - 1 : 0] = c;
            bytes += unit;
        }
        return bytes;
    };
    // The UTF-32LE mark begins with the two bytes of the UTF-16LE mark, so the longer one must be
    // tried first. The marks with NULs need an explicit length.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-16LE", encode("\xFF\xFE", 2, false)},
        {"UTF-16BE", encode("\xFE\xFF", 2, true)},
        {"UTF-32LE", encode(std::string("\xFF\xFE\0\0", 4), 4, false)},
        {"UTF-32BE", encode(std::string("\0\0\xFE\xFF", 4), 4, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Each case replaces the contents of the one before.
        std::ofstream(file, std::ios::binary) << c.bytes;
        History history{".", common::DravixGame()};
        const LoadReport report = history.Load(file, false);
        EXPECT_TRUE(report.read);
        EXPECT_EQ(report.messages, std::vector<std::string>{"Error - incorrect lines: 3 "});
        ASSERT_EQ(history.DrawCount(), 2);
        EXPECT_EQ(history.DrawNumber(0), "2");
        EXPECT_EQ(history.Date(1), "01.01.2001");
        const DrawNumbers older = history.Draws()[1];
        // The temporary array lives until the end of the full expression, long enough for the
        // comparison.
        EXPECT_TRUE(std::equal(older.begin(), older.end(), Numbers("5 6 7 8 9 10").begin()));
    }
    std::filesystem::remove(file);
}

TEST(CopyTexts, AllAndOneColumn) {
    Loaded l;
    l.Load({"3 03.01.2001 40 3 22 17 8 51", "2 02.01.2001 5 12 19 36 37 52",
            "1 01.01.2001 5 6 7 8 9 10"},
           true);
    // Every cell is followed by a space and a tab, the last filled one too, because the blank last
    // column comes after it. Max-Min loses its padding: "    48" in the grid is copied as "48".
    const std::string all = CopyAllText(l.Grid(), l.table.DrawCount());
    EXPECT_EQ(all.substr(0, all.find("\r\n") + 2),
              "\u2116 \tDate of draw \tA1 \tA2 \tA3 \tA4 \tA5 \tA6 \tMax-Min \tAverage \tOdd "
              "\tEven \tSum \tPrev \t\r\n");
    EXPECT_NE(
        all.find(
            "\r\n3 \t03.01.2001 \t3 \t8 \t17 \t22 \t40 \t51 \t48 \t23.50 \t3 \t3 \t141 \t0 \t\r\n"),
        std::string::npos);
    int lines = 0;
    // Steps over both characters of each line end that it finds. The header and three draws make
    // four.
    for (size_t p = 0; (p = all.find("\r\n", p)) != std::string::npos; p += 2)
        ++lines;
    EXPECT_EQ(lines, 4);

    // A single column has neither the space nor the tab after its cells, and padding is removed
    // here too, as the next check shows.
    EXPECT_EQ(CopyColumnText(l.Grid(), 12, l.table.DrawCount()), "Sum\r\n141\r\n161\r\n45\r\n");
    EXPECT_EQ(CopyColumnText(l.Grid(), 8, l.table.DrawCount()), "Max-Min\r\n48\r\n47\r\n5\r\n");
    // Counted by DrawCount: rows past the grid read as empty lines.
    EXPECT_EQ(CopyColumnText(l.Grid(), 0, 5), "\u2116\r\n3\r\n2\r\n1\r\n\r\n\r\n");
    // The count given decides, not the grid: with 0 only the header is copied, although the grid
    // has three draws.
    EXPECT_EQ(CopyColumnText(l.Grid(), 0, 0), "\u2116\r\n");
}

}  // namespace
}  // namespace analyzer
