#include "maingrid.h"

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

std::string TwoDecimals(double value, const std::string& separator) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    std::string text(buffer, end);
    if (const size_t dot = text.find('.'); dot != std::string::npos)
        text.replace(dot, 1, separator);
    return text;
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

void KeepCorrectLines(std::vector<std::string>& lines, std::string& badLines) {
    badLines.clear();
    std::string numbers;
    std::string drawNumber;
    std::string date;
    std::vector<bool> correct(lines.size());
    for (size_t i = lines.size(); i-- > 0;) {
        correct[i] = CheckLine(lines[i], numbers, drawNumber, date);
        if (!correct[i]) {
            badLines += std::to_string(i + 1);
            badLines += ' ';
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!correct[i]) continue;
        if (kept != i) lines[kept] = std::move(lines[i]);
        ++kept;
    }
    lines.resize(kept);
}

void FillDrawTable(const std::vector<std::string>& keptLines, bool sorted, DrawTable& table,
                   TextGrid& grid) {
    const int kept = static_cast<int>(keptLines.size());
    grid.SetRowCount(kept > 0 ? kept + 1 : 2);
    if (kept == 0) {
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.Cell(c, 1).clear();
    }
    table.DrawCount = 0;
    std::string numbers;
    std::string drawNumber;
    std::string date;
    for (int k = 0; k < kept; ++k) {
        CheckLine(keptLines[static_cast<size_t>(k)], numbers, drawNumber, date);
        const int row = k + 1;
        grid.Cell(0, row) = std::move(drawNumber);
        grid.Cell(1, row) = std::move(date);
        uint8_t bytes[kNumbersPerDraw] = {};
        ParseNumbers(numbers, bytes);
        table.SetDraw(bytes, k);
        ++table.DrawCount;
        if (sorted) SortNumbers(bytes, kNumbersPerDraw);
        for (int j = 0; j < kNumbersPerDraw; ++j)
            grid.Cell(j + 2, row) = std::to_string(bytes[j]);
    }
}

void SetMainGridLayout(TextGrid& grid) {
    grid.SetColCount(kMainColumns);
    for (int c = 0; c < kMainColumns; ++c) {
        grid.SetColWidth(c, kColumns[c].width);
        grid.Cell(c, 0) = kColumns[c].header;
    }
}

void WriteMeasures(const DrawTable& table, TextGrid& grid, const std::string& decimalSeparator) {
    for (int i = 0; i < table.DrawCount; ++i) {
        uint8_t draw[kNumbersPerDraw];
        table.GetDraw(draw, i);
        const int row = i + 1;
        grid.Cell(8, row) = "    " + std::to_string(CalcMaxMin(draw));
        grid.Cell(9, row) = TwoDecimals(CalcAverage(draw), decimalSeparator);
        grid.Cell(10, row) = std::to_string(CountOdd(draw, kNumbersPerDraw));
        grid.Cell(11, row) = std::to_string(CountEven(draw, kNumbersPerDraw));
        grid.Cell(12, row) = std::to_string(CalcSum(draw, kNumbersPerDraw));
        grid.Cell(13, row) = std::to_string(CalcPrev(table, i));
    }
}

}  // namespace analyzer
