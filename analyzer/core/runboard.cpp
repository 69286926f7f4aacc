#include "analyzer/core/runboard.h"

#include <algorithm>
#include <array>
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

// The header row of a statistics grid, built as the grid builds it.
TextGrid HeaderRow(StatisticsGrid which) {
    const DrawTable none;
    const TextGrid mainHeader(kTableColumns, 1, kTableDefaultColWidth);
    TextGrid grid(which == StatisticsGrid::Table ? kTableColumns : kTable2Columns, 1,
                  kTableDefaultColWidth);
    if (which == StatisticsGrid::Table) {
        BuildNumberTable(none, mainHeader, grid);
    } else {
        BuildEvenTable(none, mainHeader, grid);
    }
    return grid;
}

void SetHeader(TextGrid& board) {
    const char* headers[kRunBoardColumns + 1] = {
        "Measure",       "Threshold",     "Above",   "Below",   "Longest above", "Longest below",
        "Average above", "Average below", "Reached", "Went on", "Independent",   "Next draw"};
    const int widths[kRunBoardColumns + 1] = {100, 60, 50, 50, 85, 85, 85, 85, 60, 65, 75, 70};
    for (int c = 0; c < board.ColCount(); ++c) {
        board.SetCell(c, 0, headers[c]);
        board.SetColWidth(c, widths[c]);
    }
}

// Every figure of a row but the measure and its threshold reads text.
void FillFigures(TextGrid& board, int row, std::string_view text) {
    for (int c = kBoardAbove; c < board.ColCount(); ++c)
        board.SetCell(c, row, text);
}

// Every measure of a draw, by row of the board (index row - 1).
std::array<int, kRunBoardRows> MeasuresOf(const Draw& draw) {
    std::array<int, kRunBoardRows> measures{};
    int values[kStatColumns];
    NumberTableValues(draw.data(), values);
    for (int k = 0; k < kStatColumns; ++k)
        measures[static_cast<size_t>(k)] = values[k];
    EvenTableValues(draw.data(), values);
    for (int k = 0; k < kFlagColumns; ++k)
        measures[static_cast<size_t>(kStatColumns + k)] = values[k];
    return measures;
}

std::string Summary(const History& history, const BoardNextDraw& next, int wentOn, int runs) {
    const std::string asOf =
        "As of draw " + std::string(history.DrawCount() > 0 ? history.DrawNumber(0) : "") + ": ";
    if (!next.draw) return asOf + "no draw after it yet";
    // Never fewer than five runs: each even flag is 0 or 1, always on a side
    // of 0.5.
    return asOf + std::to_string(wentOn) + " of " + std::to_string(runs) +
           " runs went on in draw " + next.number;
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

BoardNextDraw NextDrawAfter(const History& full, int slot) {
    if (slot <= 0) return {};
    return {full.Draws()[slot - 1], std::string(full.DrawNumber(slot - 1))};
}

RunBoard BuildRunBoard(const History& history, const std::vector<std::string>& tableThresholds,
                       const std::optional<BoardNextDraw>& next) {
    auto board =
        std::make_shared<TextGrid>(kRunBoardColumns + (next ? 1 : 0), kRunBoardRows + 1, 60);
    SetHeader(*board);
    RunBoard result;

    // Every measure of every draw in one pass, by row of the board, as the
    // statistics grids write them (the grids themselves are not built).
    const int draws = history.DrawCount();
    std::vector<int> measures(static_cast<size_t>(kRunBoardRows) * static_cast<size_t>(draws));
    auto measure = [&](int row, int slot) -> int& {
        return measures[static_cast<size_t>(row - 1) * static_cast<size_t>(draws) +
                        static_cast<size_t>(slot)];
    };
    for (int slot = 0; slot < draws; ++slot) {
        const std::array<int, kRunBoardRows> values = MeasuresOf(history.Draws()[slot]);
        for (int row = 1; row <= kRunBoardRows; ++row)
            measure(row, slot) = values[static_cast<size_t>(row - 1)];
    }
    // The back-test: the next draw's measures, and how many runs went on.
    const std::optional<std::array<int, kRunBoardRows>> nextMeasures =
        next && next->draw ? std::optional(MeasuresOf(*next->draw)) : std::nullopt;
    int runs = 0;
    int wentOn = 0;
    // The grids' rows past the last draw (a document without draws) are
    // empty: the "State" windows' message.
    const bool emptyRows = history.MainRowCount() - 1 > draws;

    const TextGrid names[] = {HeaderRow(StatisticsGrid::Table), HeaderRow(StatisticsGrid::Table2)};
    std::vector<long long> values(static_cast<size_t>(draws));
    for (int row = 1; row <= kRunBoardRows; ++row) {
        const Measure m = MeasureOfRow(row);
        const size_t index = static_cast<size_t>(row - 1);
        const std::string threshold =
            m.grid == StatisticsGrid::Table
                ? (index < tableThresholds.size() ? tableThresholds[index] : "1")
                : kEvenFlagThreshold;
        board->SetCell(kBoardMeasure, row,
                       names[m.grid == StatisticsGrid::Table ? 0 : 1].Cell(m.col, 0));
        board->SetCell(kBoardThreshold, row, threshold);

        const std::optional<double> t = stats::ReadThreshold(threshold);
        if (!t || emptyRows) {
            FillFigures(*board, row, "N");
            const std::string message = NotIntegerMessage("");
            if (t && std::find(result.messages.begin(), result.messages.end(), message) ==
                         result.messages.end()) {
                result.messages.push_back(message);
            }
            continue;
        }
        for (int slot = 0; slot < draws; ++slot)
            values[static_cast<size_t>(slot)] = measure(row, slot);
        SetRow(*board, row, stats::ComputeRunStatistics(values, *t),
               history.CountRunAbove(m.grid, threshold, m.col),
               history.CountRunBelow(m.grid, threshold, m.col), history.DecimalSeparator());
        if (!next) continue;
        const stats::NextDraw verdict =
            nextMeasures ? stats::NextDrawVerdict(values, *t, (*nextMeasures)[index])
                         : stats::NextDraw::NoRun;
        board->SetCell(kBoardNextDraw, row,
                       verdict == stats::NextDraw::Continued ? kNextDrawWentOn
                       : verdict == stats::NextDraw::Broke   ? kNextDrawBroke
                                                             : kNone);
        runs += verdict != stats::NextDraw::NoRun ? 1 : 0;
        wentOn += verdict == stats::NextDraw::Continued ? 1 : 0;
    }
    if (next) result.summary = Summary(history, *next, wentOn, runs);
    result.grid = std::move(board);
    return result;
}

}  // namespace analyzer
