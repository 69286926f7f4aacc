// The statistics windows as data: the "Table" grid of fourteen measures per
// draw, the "Table 2" grid of five even flags, the run counts the "State"
// windows compute on them, and the state file of the "State" window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/drawfile.h"
#include "analyzer/core/textgrid.h"
#include "analyzer/stats/runstats.h"

namespace analyzer {

// --- "Table": 16 columns -----------------------------------------------------

constexpr int kTableColumns = 16;
constexpr int kTableDefaultColWidth = 40;
// Statistic columns of the "Table" grid: 2 ("First") to 15 ("Sum").
constexpr int kFirstStatColumn = 2;
constexpr int kLastStatColumn = 15;
constexpr int kStatColumns = kLastStatColumn - kFirstStatColumn + 1;

// Builds the grid from the draw table (file order, never the sorted display)
// and the main grid's columns 0 and 1: as many rows as the main grid, rows 0
// to DrawCount written, any further rows left as they were.
void BuildNumberTable(const DrawTable& draws, const TextGrid& mainGrid, TextGrid& table);

// --- "Table 2": 6 columns ------------------------------------------------------

constexpr int kTable2Columns = 6;
// Statistic columns of the "Table 2" grid: 1 ("First Even") to 5 ("Max Even").
constexpr int kFirstFlagColumn = 1;
constexpr int kLastFlagColumn = 5;

void BuildEvenTable(const DrawTable& draws, const TextGrid& mainGrid, TextGrid& table);

// The values one draw (numbers in file order) gives the statistic columns,
// the very numbers the grids write: "Table" columns 2 to 15 as values[0] to
// values[13], "Table 2" columns 1 to 5 as values[0] to values[4].
constexpr int kFlagColumns = kLastFlagColumn - kFirstFlagColumn + 1;
void NumberTableValues(const uint8_t* draw, int* values);
void EvenTableValues(const uint8_t* draw, int* values);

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

inline constexpr char kStateFileName[] = "state_dravix.txt";

// The thresholds of the state file, one per line (CR LF, LF or CR), at most
// kStatColumns of them: the file is read no further. Nothing when there is no
// file or it cannot be read.
std::optional<std::vector<std::string>> ReadStateFile(const std::filesystem::path& path);
// The file's text: every threshold followed by CR LF.
std::string StateFileText(const std::vector<std::string>& thresholds);
std::string StateFileNotWrittenMessage(const std::string& path);

}  // namespace analyzer
