#include "analyzer/core/tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analyzer/stats/game.h"
#include "analyzer/stats/runstats.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

using stats::kBands;

void SetInt(TextGrid& grid, int col, int row, int value) {
    char buffer[16];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    grid.SetCell(col, row, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

int EvenFlag(int value) {
    return value % 2 == 0 ? 1 : 0;
}

template <typename Compare>
RunCount CountRun(std::string_view threshold, const TextGrid& grid, int col, Compare passes) {
    const std::optional<double> t = stats::ReadThreshold(threshold);
    if (!t) return {"N", std::nullopt};
    int n = 0;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const std::string_view cell = grid.Cell(col, r);
        const std::optional<long long> v = stats::ReadCellInteger(cell);
        if (!v) return {"", std::string(cell)};
        if (!passes(static_cast<double>(*v), *t)) break;
        ++n;
    }
    return {std::to_string(n), std::nullopt};
}

}  // namespace

void BuildNumberTable(const DrawTable& draws, const TextGrid& mainGrid, TextGrid& table) {
    table.SetColCount(kTableColumns);
    table.SetRowCount(mainGrid.RowCount());
    const int widths[kTableColumns] = {40, 70, 30, 30, 30, 30, 40, 40,
                                       40, 75, 75, 75, 40, 40, 40, 40};
    for (int c = 0; c < kTableColumns; ++c)
        table.SetColWidth(c, widths[c]);

    table.SetCell(2, 0, "First");
    table.SetCell(3, 0, "Last");
    table.SetCell(4, 0, "Min");
    table.SetCell(5, 0, "Max");
    for (int b = 0; b < 3; ++b) {
        const std::string range =
            std::to_string(kBands[b].low) + ".." + std::to_string(kBands[b].high);
        table.SetCell(6 + b, 0, range);
        table.SetCell(9 + b, 0, "Sum of " + range);
    }
    table.SetCell(12, 0, "E > O");
    table.SetCell(13, 0, "E < O");
    table.SetCell(14, 0, "E = O");
    table.SetCell(15, 0, "Sum");

    for (int r = 0; r <= draws.DrawCount(); ++r) {
        table.SetCell(0, r, mainGrid.Cell(0, r));
        table.SetCell(1, r, mainGrid.Cell(1, r));
        if (r == 0) continue;
        uint8_t draw[kNumbersPerDraw];
        draws.GetDraw(draw, r - 1);
        int values[kStatColumns];
        NumberTableValues(draw, values);
        for (int k = 0; k < kStatColumns; ++k)
            SetInt(table, kFirstStatColumn + k, r, values[k]);
    }
}

void NumberTableValues(const uint8_t* draw, int* values) {
    values[0] = draw[0];
    values[1] = draw[kNumbersPerDraw - 1];
    for (int b = 0; b < 3; ++b) {
        int count = 0;
        int sum = 0;
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            const uint8_t v = draw[i];
            if (v >= kBands[b].low && v <= kBands[b].high) {
                ++count;
                sum += v;
            }
        }
        values[4 + b] = count;
        values[7 + b] = sum;
    }
    const int even = CountEven(draw, kNumbersPerDraw);
    const int odd = CountOdd(draw, kNumbersPerDraw);
    values[10] = even > odd ? 1 : 0;
    values[11] = even < odd ? 1 : 0;
    values[12] = even == odd ? 1 : 0;
    values[13] = CalcSum(draw, kNumbersPerDraw);
    // The smallest and the largest number: the ends of the sorted draw.
    const auto [low, high] = std::minmax_element(draw, draw + kNumbersPerDraw);
    values[2] = *low;
    values[3] = *high;
}

void EvenTableValues(const uint8_t* draw, int* values) {
    values[0] = EvenFlag(draw[0]);
    values[1] = EvenFlag(draw[kNumbersPerDraw - 1]);
    values[2] = EvenFlag(CalcSum(draw, kNumbersPerDraw));
    const auto [low, high] = std::minmax_element(draw, draw + kNumbersPerDraw);
    values[3] = EvenFlag(*low);
    values[4] = EvenFlag(*high);
}

void BuildEvenTable(const DrawTable& draws, const TextGrid& mainGrid, TextGrid& table) {
    table.SetColCount(kTable2Columns);
    table.SetRowCount(mainGrid.RowCount());
    table.SetColWidth(0, 40);
    const char* headers[kTable2Columns] = {"\u2116",   "First Even", "Last Even",
                                           "Sum Even", "Min Even",   "Max Even"};
    for (int c = 0; c < kTable2Columns; ++c) {
        if (c > 0) table.SetColWidth(c, 60);
        table.SetCell(c, 0, headers[c]);
    }
    for (int r = 1; r <= draws.DrawCount(); ++r) {
        table.SetCell(0, r, mainGrid.Cell(0, r));
        uint8_t draw[kNumbersPerDraw];
        draws.GetDraw(draw, r - 1);
        int values[kFlagColumns];
        EvenTableValues(draw, values);
        for (int k = 0; k < kFlagColumns; ++k)
            SetInt(table, kFirstFlagColumn + k, r, values[k]);
    }
}

RunCount CountRunAbove(std::string_view threshold, const TextGrid& grid, int col) {
    return CountRun(threshold, grid, col, [](double v, double t) { return v > t; });
}

RunCount CountRunBelow(std::string_view threshold, const TextGrid& grid, int col) {
    return CountRun(threshold, grid, col, [](double v, double t) { return v < t; });
}

std::optional<std::vector<std::string>> ReadStateFile(const std::filesystem::path& path) {
    return common::ReadTextLines(path, kStatColumns);
}

std::string StateFileText(const std::vector<std::string>& thresholds) {
    return common::JoinLines(thresholds);
}

std::string StateFileNotWrittenMessage(const std::string& path) {
    return "Error - file " + path + " cannot be written!";
}

}  // namespace analyzer
