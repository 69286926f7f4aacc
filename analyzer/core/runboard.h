// The run board: for every measure of the "State" and "State 2" windows (those
// of "Table", the five even flags of "Table 2", as the table of measures lists
// them), how its current
// run above or below the threshold compares with the runs of the whole
// history, as a grid of texts that the window shows and the export prints.
//
// The current runs are the document's own run counts, the very texts the
// "State" windows show for a threshold the user set (one never set gives way
// to the history's median: UsefulThreshold); the other figures are the
// statistics library's run figures over the same cells and threshold.
//
//     const RunBoard board = BuildRunBoard(history, BoardThresholds(game, stateFile));
//     for (const std::string& m : board.messages) report(m);
//     std::cout << CopyAllText(*board.grid, RunBoardRows(game));
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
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
    kRunBoardColumns,
    // While the board is as of a draw, one more column: what the draw that
    // really came next did to each current run.
    kBoardNextDraw = kRunBoardColumns
};

// One row per measure of the State windows (MeasureTable::StateMeasures):
// the statistic columns of "Table", then those of "Table 2"; 19 for 6 of 52.
int RunBoardRows(const Game& game);

// The thresholds of the "Table" measures, by line of the game's state file,
// as the "State" window would show them: the remembered ones (missing ones
// the measures' own, "1" each), with every line of the state file, when
// there is one, in place of its measure's.
std::vector<std::string> BoardThresholds(const Game& game, const std::filesystem::path& stateFile,
                                         std::vector<std::string> remembered = {});

// The threshold a board row or a chart of measure m uses, given the text
// "State" has for it (`given`). A threshold the user never set (the
// measure's own start, "1" or "0.5") says nothing of most measures ("Sum
// above 1" holds for every draw): the board and the charts use the
// history's median of the measure instead, and say so ("median 35"); a flag
// (0 or 1 only) is split at 0.5 ("0.5, a flag"). The "State" windows keep the
// given text. With no draws the given text stays.
struct UsedThreshold {
    std::string text;   // the threshold read: "35", "35.5", or the given text
    std::string label;  // what the board and the charts show: "median 35", or text
};
UsedThreshold UsefulThreshold(const History& history, const Measure& m, std::string_view given);

// The median of the measure over the history's draws ("35", "35.5"); empty
// without draws.
std::string MedianText(const History& history, const Measure& m);

// The texts of the "Next draw" column: the next draw went on with the
// current run, or broke it ("-" when there is no current run or no next draw).
inline constexpr char kNextDrawWentOn[] = "went on";
inline constexpr char kNextDrawBroke[] = "broke";

// The back-test of a board built as of a draw: the draw that came after it.
struct BoardNextDraw {
    std::optional<std::vector<uint8_t>>
        draw;            // its numbers; none when the as-of draw is the newest
    std::string number;  // its draw number text
};

// The draw after the one in slot of the full document (slot - 1, newer).
BoardNextDraw NextDrawAfter(const History& full, int slot);

struct RunBoard {
    // Row 0 the header, rows 1 to RunBoardRows the measures. A measure whose
    // threshold is no number reads "N" in every figure, as in "State"; so
    // does one whose column holds a cell that is no integer.
    std::shared_ptr<const TextGrid> grid;
    // The "State" window's message for each distinct cell that holds no
    // integer, in row order.
    std::vector<std::string> messages;
    // With a next draw: "As of draw A: K of M runs went on in draw B" (M the
    // measures with a current run), or what stands in its place; else empty.
    std::string summary;
};

// tableThresholds: one per line of the state file (missing ones read the
// measure's own, "1"). next:
// for a board as of a draw (history is the cut document), the draw after it,
// which adds the "Next draw" column and the summary.
RunBoard BuildRunBoard(const History& history, const std::vector<std::string>& tableThresholds,
                       const std::optional<BoardNextDraw>& next = std::nullopt);

}  // namespace analyzer
