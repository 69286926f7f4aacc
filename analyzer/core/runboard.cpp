#include "analyzer/core/runboard.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "analyzer/stats/runstats.h"

namespace analyzer {
namespace {

// A figure that does not exist (no run, no earlier run of that length).
constexpr char kNone[] = "-";

// Fixed with two decimals whatever the C locale, with the decimal separator
// the document writes averages with.
std::string Fixed(double value, const std::string& separator, const char* suffix = "") {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text + suffix;
}

std::string Optional(const std::optional<double>& value, const std::string& separator,
                     const char* suffix = "") {
    return value ? Fixed(*value, separator, suffix) : kNone;
}

std::optional<double> Percent(const std::optional<double>& share) {
    if (!share) return std::nullopt;
    return *share * 100.0;
}

struct Measure {
    StatisticsGrid grid;
    int col;
};

Measure MeasureOfRow(int row) {
    if (row <= kStatColumns) return {StatisticsGrid::Table, kFirstStatColumn + row - 1};
    return {StatisticsGrid::Table2, kFirstFlagColumn + row - 1 - kStatColumns};
}

void SetHeader(TextGrid& board) {
    const char* headers[kRunBoardColumns] = {
        "Measure",       "Threshold",     "Above",   "Below",   "Longest above", "Longest below",
        "Average above", "Average below", "Reached", "Went on", "Independent"};
    const int widths[kRunBoardColumns] = {100, 60, 50, 50, 85, 85, 85, 85, 60, 65, 75};
    for (int c = 0; c < kRunBoardColumns; ++c) {
        board.SetCell(c, 0, headers[c]);
        board.SetColWidth(c, widths[c]);
    }
}

// Every figure of a row but the measure and its threshold reads text.
void FillFigures(TextGrid& board, int row, std::string_view text) {
    for (int c = kBoardAbove; c < kRunBoardColumns; ++c)
        board.SetCell(c, row, text);
}

void SetRow(TextGrid& board, int row, const stats::RunStatistics& figures, const RunCount& above,
            const RunCount& below, const std::string& separator) {
    board.SetCell(kBoardAbove, row, above.text);
    board.SetCell(kBoardBelow, row, below.text);
    board.SetCell(kBoardLongestAbove, row, std::to_string(figures.above.longest));
    board.SetCell(kBoardLongestBelow, row, std::to_string(figures.below.longest));
    board.SetCell(kBoardAverageAbove, row, Optional(figures.above.averageLength, separator));
    board.SetCell(kBoardAverageBelow, row, Optional(figures.below.averageLength, separator));
    // At most one side has a current run; with none, the last three say so.
    const stats::RunSide* current = figures.above.current > 0   ? &figures.above
                                    : figures.below.current > 0 ? &figures.below
                                                                : nullptr;
    if (!current) {
        for (int c : {kBoardReached, kBoardWentOn, kBoardIndependent})
            board.SetCell(c, row, kNone);
        return;
    }
    board.SetCell(kBoardReached, row, std::to_string(current->reachedCurrent));
    board.SetCell(kBoardWentOn, row, Optional(Percent(current->wentOnShare), separator, "%"));
    board.SetCell(kBoardIndependent, row, Optional(Percent(current->share), separator, "%"));
}

}  // namespace

std::vector<std::string> BoardThresholds(const std::filesystem::path& stateFile,
                                         std::vector<std::string> remembered) {
    remembered.resize(kStatColumns, "1");
    if (const auto lines = ReadStateFile(stateFile)) {
        for (size_t k = 0; k < lines->size() && k < remembered.size(); ++k)
            remembered[k] = (*lines)[k];
    }
    return remembered;
}

RunBoard BuildRunBoard(const History& history, const std::vector<std::string>& tableThresholds) {
    auto board = std::make_shared<TextGrid>(kRunBoardColumns, kRunBoardRows + 1, 60);
    SetHeader(*board);
    RunBoard result;
    std::vector<long long> values;
    for (int row = 1; row <= kRunBoardRows; ++row) {
        const Measure measure = MeasureOfRow(row);
        const std::shared_ptr<const TextGrid> grid = history.Grid(measure.grid);
        const size_t index = static_cast<size_t>(row - 1);
        const std::string threshold =
            measure.grid == StatisticsGrid::Table
                ? (index < tableThresholds.size() ? tableThresholds[index] : "1")
                : kEvenFlagThreshold;
        board->SetCell(kBoardMeasure, row, grid->Cell(measure.col, 0));
        board->SetCell(kBoardThreshold, row, threshold);

        // The cells "State" reads, rows 1 to the grid's last, read as it
        // reads them; the first that holds no integer stops the row.
        const std::optional<double> t = stats::ReadThreshold(threshold);
        std::optional<std::string_view> notInteger;
        values.clear();
        for (int r = 1; t && r < grid->RowCount() && !notInteger; ++r) {
            const std::string_view cell = grid->Cell(measure.col, r);
            if (const std::optional<long long> v = stats::ReadCellInteger(cell)) {
                values.push_back(*v);
            } else {
                notInteger = cell;
            }
        }
        if (!t || notInteger) {
            FillFigures(*board, row, "N");
            const std::string message = notInteger ? NotIntegerMessage(*notInteger) : "";
            if (notInteger && std::find(result.messages.begin(), result.messages.end(), message) ==
                                  result.messages.end()) {
                result.messages.push_back(message);
            }
            continue;
        }
        const stats::RunStatistics figures = stats::ComputeRunStatistics(values, *t);
        SetRow(*board, row, figures, history.CountRunAbove(measure.grid, threshold, measure.col),
               history.CountRunBelow(measure.grid, threshold, measure.col),
               history.DecimalSeparator());
    }
    result.grid = std::move(board);
    return result;
}

}  // namespace analyzer
