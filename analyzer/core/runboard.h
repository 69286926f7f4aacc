// The run board: for every measure of the "State" and "State 2" windows (the
// fourteen of "Table", the five even flags of "Table 2"), how its current
// run above or below the threshold compares with the runs of the whole
// history, as a grid of texts that the window shows and the export prints.
//
// The current runs are the document's own run counts, the very texts the
// "State" windows show; the other figures are the statistics library's run
// figures over the same cells and the same threshold.
//
//     const RunBoard board = BuildRunBoard(history, BoardThresholds(stateFile));
//     for (const std::string& m : board.messages) report(m);
//     std::cout << CopyAllText(*board.grid, kRunBoardRows);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/core/history.h"
#include "analyzer/core/textgrid.h"

namespace analyzer {

// Columns, in order: the measure, its threshold, the current runs above and
// below, the longest runs above and below, the average run lengths above
// and below, how many earlier runs reached the current run's length, the
// share of those that went on for at least one more draw, and the share of
// all draws on the current run's side (what independent draws would give).
enum RunBoardColumn {
    kBoardMeasure,
    kBoardThreshold,
    kBoardAbove,
    kBoardBelow,
    kBoardLongestAbove,
    kBoardLongestBelow,
    kBoardAverageAbove,
    kBoardAverageBelow,
    kBoardReached,
    kBoardWentOn,
    kBoardIndependent,
    kRunBoardColumns
};

// One row per measure: "Table" columns 2 to 15, then "Table 2" columns 1 to 5.
constexpr int kTable2Measures = kLastFlagColumn - kFirstFlagColumn + 1;
constexpr int kRunBoardRows = kStatColumns + kTable2Measures;

// The threshold of every even flag, as "State 2" starts with.
inline constexpr char kEvenFlagThreshold[] = "0.5";

// The thresholds of the fourteen "Table" measures as the "State" window
// would show them: the remembered ones (the window's start, "1" each), with
// every line of the state file, when there is one, in place of its column's.
std::vector<std::string> BoardThresholds(const std::filesystem::path& stateFile,
                                         std::vector<std::string> remembered = {});

struct RunBoard {
    // Row 0 the header, rows 1 to kRunBoardRows the measures. A measure whose
    // threshold is no number reads "N" in every figure, as in "State"; so
    // does one whose column holds a cell that is no integer.
    std::shared_ptr<const TextGrid> grid;
    // The "State" window's message for each distinct cell that holds no
    // integer, in row order.
    std::vector<std::string> messages;
};

// tableThresholds: one per "Table" measure (missing ones read "1"). Builds
// the statistics grids of the document when they are not built yet.
RunBoard BuildRunBoard(const History& history, const std::vector<std::string>& tableThresholds);

}  // namespace analyzer
