// The draw file: the line rule, the conversion of the numbers, the draw
// table, the measures, and the main grid built from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawfile.h"
#include "maingrid.h"
#include "textfile.h"

namespace analyzer {
namespace {

Draw Numbers(const std::string& numbers) {
    Draw d{};
    ParseNumbers(numbers, d.data());
    return d;
}

struct LineCase {
    const char* name;
    std::string line;
    bool correct;
    const char* drawNumber = "";
    const char* date = "";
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
         "0001 1.1 05 017 0 00 255 009",
         true,
         "0001",
         "1.1",
         {5, 17, 0, 0, 255, 9}},
        {"long zero padding is still 5",
         "1 1.1 0000000000000000000005 2 3 4 5 6",
         true,
         "1",
         "1.1",
         {5, 2, 3, 4, 5, 6}},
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
        {"number 256", "1 1.1 256 2 3 4 5 6", false},
        {"number 300", "1 1.1 1 2 3 4 5 300", false},
        {"number too long for an int", "1 1.1 1 2 3 4 5 99999999999999999999", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrawLine line;
        ASSERT_EQ(CheckLine(c.line, line), c.correct);
        if (!c.correct) continue;
        EXPECT_EQ(line.drawNumber, c.drawNumber);
        EXPECT_EQ(line.date, c.date);
        Draw numbers{};
        ParseNumbers(line.numbers, numbers.data());
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(ParseNumbers, AnythingButDigitsSeparates) {
    EXPECT_EQ(Numbers("05 17 0 255 009 52"), (Draw{5, 17, 0, 255, 9, 52}));
    EXPECT_EQ(Numbers("1\t2 ,3..4  5x6 7"), (Draw{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Numbers(" "), (Draw{}));  // nothing written
}

TEST(SortNumbers, AscendingByByteValue) {
    Draw d{40, 3, 22, 17, 8, 51};
    SortNumbers(d.data(), 6);
    EXPECT_EQ(d, (Draw{3, 8, 17, 22, 40, 51}));
    Draw partial{9, 5, 1, 0, 0, 0};
    SortNumbers(partial.data(), 2);
    EXPECT_EQ(partial, (Draw{5, 9, 1, 0, 0, 0}));
}

TEST(SplitLines, EveryLineEndAndTheNul) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(common::SplitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(common::SplitLines("a\rb\nc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(common::SplitLines("a\n\r\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(common::SplitLines("a\n\rb"), (Lines{"a", "", "b"}));  // LF then a lone CR
    EXPECT_EQ(common::SplitLines(std::string("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
    EXPECT_EQ(common::SplitLines(""), Lines{});
    EXPECT_EQ(common::SplitLines("\r\n"), (Lines{""}));
}

TEST(Measures, OfOneDraw) {
    const Draw d{40, 3, 22, 17, 8, 51};
    EXPECT_EQ(CalcMaxMin(d.data()), 48);
    EXPECT_EQ(CalcSum(d.data(), 6), 141);
    EXPECT_EQ(CountOdd(d.data(), 6), 3);
    EXPECT_EQ(CountEven(d.data(), 6), 3);
    EXPECT_EQ(CountOdd(d.data(), 2), 1);
    EXPECT_DOUBLE_EQ(CalcAverage(d.data()), 23.5);
    const Draw z{0, 0, 0, 0, 0, 255};
    EXPECT_EQ(CalcMaxMin(z.data()), 255);
    EXPECT_EQ(CountEven(z.data(), 6), 5);  // 0 is even
}

TEST(Measures, PrevCountsSharedNumbersWithTheDrawBefore) {
    DrawTable t;
    const Draw newest{1, 2, 3, 4, 5, 6};
    const Draw before{6, 5, 10, 11, 12, 1};
    const Draw oldest{1, 2, 3, 4, 5, 6};
    t.SetDraw(newest.data(), 0);
    t.SetDraw(before.data(), 1);
    t.SetDraw(oldest.data(), 2);
    t.DrawCount = 3;
    EXPECT_EQ(CalcPrev(t, 0), 3);
    EXPECT_EQ(CalcPrev(t, 1), 3);
    EXPECT_EQ(CalcPrev(t, 2), 0);  // the last row has no earlier draw
    t.DrawCount = 2;               // a stale slot beyond DrawCount is never read
    EXPECT_EQ(CalcPrev(t, 1), 0);
}

// Loads lines the way the window does (Sorted as given) into a fresh grid.
struct Loaded {
    std::vector<std::string> lines;
    DrawTable table;
    TextGrid grid = MakeMainGrid();
    std::string badLines;

    void Load(std::vector<std::string> fileLines, bool sorted, const std::string& separator = ".") {
        lines = std::move(fileLines);
        FillDrawTable(KeepCorrectLines(lines, badLines), sorted, table, grid);
        SetMainGridLayout(grid);
        WriteMeasures(table, grid, separator);
    }
    std::vector<std::string> Row(int r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < grid.ColCount(); ++c)
            cells.emplace_back(grid.Cell(c, r));
        return cells;
    }
};

TEST(MainGrid, RowsOfDrawsAndMeasures) {
    Loaded l;
    l.Load({"3 03.01.2001 40 3 22 17 8 51", "2 02.01.2001 5 12 19 36 37 52",
            "1 01.01.2001 5 6 7 8 9 10"},
           true);
    ASSERT_EQ(l.table.DrawCount, 3);
    EXPECT_EQ(l.grid.RowCount(), 4);
    using Row = std::vector<std::string>;
    EXPECT_EQ(l.Row(0), (Row{"\u2116", "Date of draw", "A1", "A2", "A3", "A4", "A5", "A6",
                             "Max-Min", "Average", "Odd", "Even", "Sum", "Prev", ""}));
    EXPECT_EQ(l.Row(1), (Row{"3", "03.01.2001", "3", "8", "17", "22", "40", "51", "    48", "23.50",
                             "3", "3", "141", "0", ""}));
    EXPECT_EQ(l.Row(2), (Row{"2", "02.01.2001", "5", "12", "19", "36", "37", "52", "    47",
                             "26.83", "3", "3", "161", "1", ""}));
    EXPECT_EQ(l.Row(3)[13], "0");
    const int widths[] = {40, 70, 25, 25, 25, 25, 25, 25, 50, 50, 30, 30, 30, 30, 25};
    for (int c = 0; c < kMainColumns; ++c)
        EXPECT_EQ(l.grid.ColWidth(c), widths[c]) << c;
}

TEST(MainGrid, SortedChangesTheDisplayOnly) {
    for (bool sorted : {true, false}) {
        SCOPED_TRACE(sorted);
        Loaded l;
        l.Load({"1 1.1 40 3 22 17 8 51"}, sorted);
        Draw d;
        l.table.GetDraw(d.data(), 0);
        EXPECT_EQ(d, (Draw{40, 3, 22, 17, 8, 51}));
        EXPECT_EQ(l.grid.Cell(2, 1), sorted ? "3" : "40");
        EXPECT_EQ(l.grid.Cell(7, 1), "51");
        EXPECT_EQ(l.grid.Cell(8, 1), "    48");
    }
}

TEST(MainGrid, BadLinesAreSkippedAndListedDescending) {
    std::vector<std::string> lines(10, "1 1.1 1 2 3 4 5 6");
    lines[2] = "bad";
    lines[6] = "1 1.1 1 2 3 4 5 300";
    lines[9] = "";
    Loaded l;
    l.Load(lines, true);
    EXPECT_EQ(l.badLines, "10 7 3 ");
    EXPECT_EQ(IncorrectLinesMessage(l.badLines), "Error - incorrect lines: 10 7 3 ");
    EXPECT_EQ(l.table.DrawCount, 7);
}

TEST(MainGrid, NoCorrectLineLeavesOneEmptyDataRow) {
    Loaded l;
    l.Load({"1 1.1 1 2 3 4 5 6", "2 2.2 1 2 3 4 5 6"}, true);
    l.Load({"junk"}, true);
    EXPECT_EQ(l.badLines, "1 ");
    EXPECT_EQ(l.table.DrawCount, 0);
    EXPECT_EQ(l.grid.RowCount(), 2);
    for (int c = 0; c < kMainColumns; ++c)
        EXPECT_EQ(l.grid.Cell(c, 1), "") << c;
}

TEST(MainGrid, ReloadWritesFromSlotZeroAndLeavesStaleSlots) {
    Loaded l;
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(std::to_string(i) + " 1.1 " + std::to_string(i) + " 2 3 4 5 6");
    l.Load(ten, false);
    l.Load({"100 1.1 50 51 52 1 2 3", "99 1.1 1 2 3 4 5 6", "98 1.1 7 8 9 10 11 12"}, false);
    EXPECT_EQ(l.table.DrawCount, 3);
    EXPECT_EQ(l.grid.RowCount(), 4);
    for (int slot = 3; slot < 10; ++slot)
        EXPECT_EQ(l.table[slot][0], slot + 1) << slot;
    EXPECT_EQ(l.grid.Cell(13, 3), "0");  // Prev of the new last row ignores slot 3
}

TEST(MainGrid, HundredThousandDrawsLoadWhole) {
    std::vector<std::string> lines;
    for (int i = 100000; i >= 1; --i) {
        lines.push_back(std::to_string(i) + " 1.1 " + std::to_string(i % 52 + 1) + " 2 3 4 5 6");
    }
    Loaded l;
    l.Load(lines, true);
    EXPECT_EQ(l.badLines, "");
    EXPECT_EQ(l.table.DrawCount, 100000);
    EXPECT_EQ(l.grid.RowCount(), 100001);
    EXPECT_EQ(l.grid.Cell(0, 100000), "1");
}

TEST(MainGrid, AverageUsesTheGivenDecimalSeparator) {
    Loaded l;
    l.Load({"1 1.1 1 2 3 4 5 6"}, true, ",");
    EXPECT_EQ(l.grid.Cell(9, 1), "3,50");
}

TEST(CopyTexts, AllAndOneColumn) {
    Loaded l;
    l.Load({"3 03.01.2001 40 3 22 17 8 51", "2 02.01.2001 5 12 19 36 37 52",
            "1 01.01.2001 5 6 7 8 9 10"},
           true);
    const std::string all = CopyAllText(l.grid, l.table.DrawCount);
    EXPECT_EQ(all.substr(0, all.find("\r\n") + 2),
              "\u2116 \tDate of draw \tA1 \tA2 \tA3 \tA4 \tA5 \tA6 \tMax-Min \tAverage \tOdd "
              "\tEven \tSum \tPrev \t\r\n");
    EXPECT_NE(
        all.find(
            "\r\n3 \t03.01.2001 \t3 \t8 \t17 \t22 \t40 \t51 \t48 \t23.50 \t3 \t3 \t141 \t0 \t\r\n"),
        std::string::npos);
    int lines = 0;
    for (size_t p = 0; (p = all.find("\r\n", p)) != std::string::npos; p += 2)
        ++lines;
    EXPECT_EQ(lines, 4);

    EXPECT_EQ(CopyColumnText(l.grid, 12, l.table.DrawCount), "Sum\r\n141\r\n161\r\n45\r\n");
    EXPECT_EQ(CopyColumnText(l.grid, 8, l.table.DrawCount), "Max-Min\r\n48\r\n47\r\n5\r\n");
    // Counted by DrawCount: rows past the grid read as empty lines.
    EXPECT_EQ(CopyColumnText(l.grid, 0, 5), "\u2116\r\n3\r\n2\r\n1\r\n\r\n\r\n");
    EXPECT_EQ(CopyColumnText(l.grid, 0, 0), "\u2116\r\n");
}

}  // namespace
}  // namespace analyzer
