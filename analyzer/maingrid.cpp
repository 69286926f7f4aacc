/*
 * Turns the text lines of a draw file into draw table slots and grid rows, then adds the measures
 * computed from the table. KeepCorrectLines filters the lines, FillDrawTable parses the kept ones
 * into both table and grid, and WriteMeasures reads the table back, so it has to run after
 * FillDrawTable. Slot i of the table belongs to grid row i + 1, since row 0 holds the headers.
 * SetNumber and SetHundredths format the numeric cells.
 */
#include "maingrid.h"

#include <algorithm>
#include <charconv>

namespace analyzer {
namespace {

struct Column {
    const char* header;
    int width;
};

// Columns 2 to 7 ("A1" to "A6") and 14 (no header) keep the default width.
constexpr Column kColumns[kMainColumns] = {
    {kNumeroSign, 40}, {"Date of draw", 70}, {"A1", 25},  {"A2", 25},      {"A3", 25},
    {"A4", 25},        {"A5", 25},           {"A6", 25},  {"Max-Min", 50}, {"Average", 50},
    {"Odd", 30},       {"Even", 30},         {"Sum", 30}, {"Prev", 30},    {"", 25},
};

// Decimal texts written straight into a cell, without a temporary string.
void SetNumber(TextGrid& grid, int col, int row, int value, std::string_view prefix = {}) {
    // Holds the prefix plus the longest int text, 11 characters with the sign, so a prefix may
    // have at most 13.
    char buffer[24];
    prefix.copy(buffer, prefix.size());
    char* p = buffer + prefix.size();
    if (value >= 0 && value < 1000) {  // the numbers and measures of a draw
        if (value >= 100) *p++ = static_cast<char>('0' + value / 100);
        if (value >= 10) *p++ = static_cast<char>('0' + value / 10 % 10);
        *p++ = static_cast<char>('0' + value % 10);
    } else {
        p = std::to_chars(p, buffer + sizeof buffer, value).ptr;
    }
    grid.SetCell(col, row, std::string_view(buffer, static_cast<size_t>(p - buffer)));
}

// Takes a value times 100, not negative, so integer arithmetic is enough: 2350 with the separator
// "," gives 23, then 5 and 0, thus "23,50". The separator is cut at 8 bytes to stay within the
// buffer.
void SetHundredths(TextGrid& grid, int col, int row, int hundredths, const std::string& separator) {
    char buffer[32];
    char* p = std::to_chars(buffer, buffer + 16, hundredths / 100).ptr;
    p = std::copy(separator.begin(), separator.begin() + std::min<size_t>(separator.size(), 8), p);
    *p++ = static_cast<char>('0' + hundredths / 10 % 10);
    *p++ = static_cast<char>('0' + hundredths % 10);
    grid.SetCell(col, row, std::string_view(buffer, static_cast<size_t>(p - buffer)));
}

}  // namespace

TextGrid MakeMainGrid() {
    return TextGrid(kMainColumns, kMainInitialRows, kMainDefaultColWidth);
}

std::string FileNotFoundMessage(const std::string& path) {
    return "Error - file " + path + " not found!";
}

std::string IncorrectLinesMessage(const std::string& badLines) {
    return "Error - incorrect lines: " + badLines;
}

std::vector<DrawLine> KeepCorrectLines(const std::vector<std::string>& lines,
                                       std::string& badLines) {
    badLines.clear();
    // Sized for the case that every line is correct; unused slots end up in front. With three
    // lines and the second one bad, slots 2 and 1 are filled, keptCount ends at 1 and the erase
    // drops slot 0.
    std::vector<DrawLine> kept(lines.size());
    size_t keptCount = lines.size();
    // Walked from the last line, so the bad line numbers come out descending;
    // the correct ones are packed towards the end and moved up at the end.
    for (size_t i = lines.size(); i-- > 0;) {
        DrawLine line;
        if (CheckLine(lines[i], line)) {
            kept[--keptCount] = line;
        } else {
            badLines += std::to_string(i + 1);
            badLines += ' ';
        }
    }
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(keptCount));
    return kept;
}

void FillDrawTable(const std::vector<DrawLine>& keptLines, bool sorted, DrawTable& table,
                   TextGrid& grid) {
    const int kept = static_cast<int>(keptLines.size());
    grid.SetRowCount(kept > 0 ? kept + 1 : 2);
    if (kept == 0) {
        // A load without draws still has one data row, blanked in every column so that no earlier
        // text stays in it.
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.SetCell(c, 1, {});
    }
    table.DrawCount = 0;
    table.Reserve(kept);
    for (int k = 0; k < kept; ++k) {
        const DrawLine& line = keptLines[static_cast<size_t>(k)];
        const int row = k + 1;
        grid.SetCell(0, row, line.drawNumber);
        grid.SetCell(1, row, line.date);
        uint8_t bytes[kNumbersPerDraw] = {};
        ParseNumbers(line.numbers, bytes);
        // Stored before the sort below, which reorders bytes in place; swapping the two would put
        // sorted numbers into the table.
        table.SetDraw(bytes, k);
        ++table.DrawCount;
        if (sorted) SortNumbers(bytes, kNumbersPerDraw);
        for (int j = 0; j < kNumbersPerDraw; ++j)
            SetNumber(grid, j + 2, row, bytes[j]);
    }
}

void SetMainGridLayout(TextGrid& grid) {
    grid.SetColCount(kMainColumns);
    for (int c = 0; c < kMainColumns; ++c) {
        grid.SetColWidth(c, kColumns[c].width);
        grid.SetCell(c, 0, kColumns[c].header);
    }
}

void WriteMeasures(const DrawTable& table, TextGrid& grid, const std::string& decimalSeparator) {
    for (int i = 0; i < table.DrawCount; ++i) {
        uint8_t draw[kNumbersPerDraw];
        table.GetDraw(draw, i);
        const int row = i + 1;
        // The four spaces become part of the cell text, ahead of the digits.
        SetNumber(grid, 8, row, CalcMaxMin(draw), "    ");
        SetHundredths(grid, 9, row, AverageHundredths(draw), decimalSeparator);
        SetNumber(grid, 10, row, CountOdd(draw, kNumbersPerDraw));
        SetNumber(grid, 11, row, CountEven(draw, kNumbersPerDraw));
        SetNumber(grid, 12, row, CalcSum(draw, kNumbersPerDraw));
        SetNumber(grid, 13, row, CalcPrev(table, i));
    }
}

}  // namespace analyzer
