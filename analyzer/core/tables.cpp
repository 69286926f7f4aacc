#include "analyzer/core/tables.h"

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
        SetInt(table, 2, r, draw[0]);
        SetInt(table, 3, r, draw[kNumbersPerDraw - 1]);
        for (int b = 0; b < 3; ++b) {
            int count = 0;
            int sum = 0;
            for (const uint8_t v : draw) {
                if (v >= kBands[b].low && v <= kBands[b].high) {
                    ++count;
                    sum += v;
                }
            }
            SetInt(table, 6 + b, r, count);
            SetInt(table, 9 + b, r, sum);
        }
        const int even = CountEven(draw, kNumbersPerDraw);
        const int odd = CountOdd(draw, kNumbersPerDraw);
        SetInt(table, 12, r, even > odd ? 1 : 0);
        SetInt(table, 13, r, even < odd ? 1 : 0);
        SetInt(table, 14, r, even == odd ? 1 : 0);
        SetInt(table, 15, r, CalcSum(draw, kNumbersPerDraw));
        SortNumbers(draw, kNumbersPerDraw);
        SetInt(table, 4, r, draw[0]);
        SetInt(table, 5, r, draw[kNumbersPerDraw - 1]);
    }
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
        SetInt(table, 1, r, EvenFlag(draw[0]));
        SetInt(table, 2, r, EvenFlag(draw[kNumbersPerDraw - 1]));
        SetInt(table, 3, r, EvenFlag(CalcSum(draw, kNumbersPerDraw)));
        SortNumbers(draw, kNumbersPerDraw);
        SetInt(table, 4, r, EvenFlag(draw[0]));
        SetInt(table, 5, r, EvenFlag(draw[kNumbersPerDraw - 1]));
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
