// The statistics windows as data: the "Table" grid of measures per draw
// (fourteen for 6 of 52), the "Table 2" grid of five even flags, the run counts the "State"
// windows compute on them, and the state file of the "State" window. Both
// grids take their measures, headers and widths from the table of measures
// (measures.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/drawhistory.h"
#include "analyzer/core/measures.h"
#include "analyzer/core/textgrid.h"
#include "analyzer/stats/runstats.h"

namespace analyzer {

// The two statistics grids.
using StatisticsGrid = GridKind;

// --- "Table": "№", "Date of draw" and its measures -------------------------------
// --- "Table 2": "№" and its even flags ---------------------------------------------
// Both grids have a column for each measure of the grid that the game shows,
// in the table's order: "Table" 16 columns for 6 of 52, "Table 2" 6.

constexpr int kTableDefaultColWidth = 40;
// The first statistic column of "Table" ("First") and of "Table 2" ("First
// Even"): after "№" and "Date of draw", after "№".
constexpr int kFirstStatColumn = 2;
constexpr int kFirstFlagColumn = 1;

// The first statistic column of a statistics grid.
constexpr int FirstStatisticColumn(StatisticsGrid which) {
    return which == StatisticsGrid::Table ? kFirstStatColumn : kFirstFlagColumn;
}
// The measures of a statistics grid of the game, by statistic column
// (FirstStatisticColumn(which) and on).
const std::vector<const Measure*>& StatisticMeasures(const Game& game, StatisticsGrid which);
// The grid's column count, and its last statistic column.
int StatisticsColumnCount(const Game& game, StatisticsGrid which);
int LastStatisticColumn(const Game& game, StatisticsGrid which);
// The measure in a statistic column of a statistics grid of the game.
const Measure& StatisticMeasure(const Game& game, StatisticsGrid which, int col);
// The statistic column of a measure of the grid; -1 for any other.
int StatisticColumn(const Game& game, StatisticsGrid which, const Measure& measure);

// Builds the grid from the draws (file order, never the sorted display) and
// the main grid's columns 0 and 1: as many rows as the main grid, rows 0 to
// DrawCount written, any further rows left as they were.
void BuildStatisticsGrid(const DrawHistory& history, StatisticsGrid which, const TextGrid& mainGrid,
                         TextGrid& table);

// --- Run counts ------------------------------------------------------------------

// The result of a run count: the text to show, or the text of the cell that
// holds no integer (the calculation stops there).
struct RunCount {
    std::string text;
    std::optional<std::string> notInteger;
};

// How many rows in a row, from row 1, hold in column col an integer greater
// (CountRunAbove) or less (CountRunBelow) than the threshold; "N" when the
// threshold is no number.
RunCount CountRunAbove(std::string_view threshold, const TextGrid& grid, int col);
RunCount CountRunBelow(std::string_view threshold, const TextGrid& grid, int col);

// The report of a cell that holds no integer, and the readers of thresholds
// and cells: one rule for the State windows and the run figures.
using stats::NotIntegerMessage;
using stats::ReadThreshold;

// --- The state file -------------------------------------------------------------

// "state_dravix.txt" for 6 of 52, "state_dravix_5x42.txt" for 5 of 42, ...
inline constexpr char kStateFileName[] = "state_dravix.txt";
std::string StateFileName(const Game& game);

// The state file has a line for each measure of "Table" (Measure::stateLine),
// fourteen, whether the game shows the measure or not: every game's file
// has the same lines.
int StateFileLines(const Game& game);
// The thresholds of the state file, one per line (CR LF, LF or CR), at most
// StateFileLines of them: the file is read no further. Nothing when there is
// no file or it cannot be read.
std::optional<std::vector<std::string>> ReadStateFile(const std::filesystem::path& path,
                                                      const Game& game);
// The file's text: every threshold followed by CR LF.
std::string StateFileText(const std::vector<std::string>& thresholds);
std::string StateFileNotWrittenMessage(const std::string& path);

// A file as it stands on disk, kept when a program reads it so that its
// save notices a change another program made since: whether it is there,
// its size, modification time, device and inode (an atomic save gives the
// file a new inode, so even a rewrite within the clock's tick shows).
struct FileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::filesystem::path& path);

// Whether the file at path changed since kept was taken: it is there, and
// not as it was (a file gone holds nothing that a save would lose).
bool ChangedSince(const std::filesystem::path& path, const FileStamp& kept);

// The question asked before the thresholds of "State" replace the state file
// at path that another program changed since "State" read it.
std::string StateFileChangedQuestion(const std::string& path);

}  // namespace analyzer
