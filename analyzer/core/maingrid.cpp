#include "analyzer/core/maingrid.h"

#include <algorithm>
#include <charconv>

#include "analyzer/core/history.h"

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

// Decimal text of value after prefix, at p; the end of the text.
char* PutNumber(char* p, int value, std::string_view prefix = {}) {
    p = std::copy(prefix.begin(), prefix.end(), p);
    if (value >= 0 && value < 1000) {  // the numbers and measures of a draw
        if (value >= 100) *p++ = static_cast<char>('0' + value / 100);
        if (value >= 10) *p++ = static_cast<char>('0' + value / 10 % 10);
        *p++ = static_cast<char>('0' + value % 10);
        return p;
    }
    return std::to_chars(p, p + 12, value).ptr;
}

char* PutHundredths(char* p, int hundredths, const std::string& separator) {
    p = std::to_chars(p, p + 12, hundredths / 100).ptr;
    p = std::copy(separator.begin(), separator.begin() + std::min<size_t>(separator.size(), 8), p);
    *p++ = static_cast<char>('0' + hundredths / 10 % 10);
    *p++ = static_cast<char>('0' + hundredths % 10);
    return p;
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

void SetMainGridLayout(TextGrid& grid) {
    grid.SetColCount(kMainColumns);
    for (int c = 0; c < kMainColumns; ++c) {
        grid.SetColWidth(c, kColumns[c].width);
        grid.SetCell(c, 0, kColumns[c].header);
    }
}

void MainRow::Format(const History& history, int slot) {
    cells_[0] = history.DrawNumber(slot);
    cells_[1] = history.Date(slot);
    uint8_t draw[kNumbersPerDraw];
    history.Draws().GetDraw(draw, slot);
    uint8_t shown[kNumbersPerDraw];
    std::copy(draw, draw + kNumbersPerDraw, shown);
    if (history.Sorted()) SortNumbers(shown, kNumbersPerDraw);

    char* p = buffer_;
    const auto put = [&](int col, char* end) {
        cells_[static_cast<size_t>(col)] = std::string_view(p, static_cast<size_t>(end - p));
        p = end;
    };
    for (int j = 0; j < kNumbersPerDraw; ++j)
        put(j + 2, PutNumber(p, shown[j]));
    put(8, PutNumber(p, CalcMaxMin(draw), "    "));
    put(9, PutHundredths(p, AverageHundredths(draw), history.DecimalSeparator()));
    put(10, PutNumber(p, CountOdd(draw, kNumbersPerDraw)));
    put(11, PutNumber(p, CountEven(draw, kNumbersPerDraw)));
    put(12, PutNumber(p, CalcSum(draw, kNumbersPerDraw)));
    put(13, PutNumber(p, CalcPrev(history.Draws(), slot)));
    cells_[14] = {};
}

TextGrid BuildMainGrid(const History& history) {
    TextGrid grid = MakeMainGrid();
    grid.SetRowCount(history.MainRowCount());
    SetMainGridLayout(grid);
    MainRow row;
    for (int slot = 0; slot < history.DrawCount(); ++slot) {
        row.Format(history, slot);
        for (int c = 0; c < kMainColumns; ++c)
            grid.SetCell(c, slot + 1, row.Cell(c));
    }
    return grid;
}

}  // namespace analyzer
