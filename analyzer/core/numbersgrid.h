// The "Numbers" window as data: the grid of per-number figures (one row per
// number 1..n of the document's game), the grid of its "Pairs" tab, the order a header click gives
// their columns, and the window's settings file, which keeps the "last N
// draws" of the window apart from the state file.
//
//     const TextGrid numbers = BuildNumbersGrid(history, ReadRecentCount(folder /
//     kNumbersSettingsFileName)); const TextGrid pairs = BuildPairsGrid(history);
//
// Both grids are built from the document as it is now; a reload needs a new
// build. Expected counts and average skips are written with two decimals and
// the document's decimal separator.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/history.h"
#include "analyzer/core/textgrid.h"
#include "analyzer/stats/numberstats.h"

namespace analyzer {

// --- "Numbers": one row per number -------------------------------------------------

// Columns: "Number", "Hits", "Expected", "Last N" (N as asked), "Expected
// last N" (what fair draws give in those draws: N x k/n, N no more than the
// history), "Difference" (hot above 0, cold below: "Last N" less its
// expected count), "Skip" (draws since the number last came, or "never"),
// "Average skip", "Longest skip" (the skips as stats::NumberRow defines
// them), "Last draw" and "Date" (the number and date of the newest draw
// holding it; empty when never drawn).
constexpr int kNumbersColumns = 11;
constexpr int kNumbersDifferenceColumn = 5;
constexpr int kNumbersSkipColumn = 6;
inline constexpr char kNeverDrawn[] = "never";

TextGrid BuildNumbersGrid(const History& history, int recentCount);

// The second pool of a game with one, as a block of its own: the same
// columns with "Bonus" for "Number", one row per number 1..m (1..n for bonus
// numbers of the main pool), expected hits draws x j/m.
TextGrid BuildBonusNumbersGrid(const History& history, int recentCount);

// What `--export numbers` gives: the numbers grid, and for a game with a
// second pool the bonus grid below it, its header row and all (one grid of
// both blocks, the rows of the second after those of the first).
TextGrid BuildNumbersExportGrid(const History& history, int recentCount);

// --- "Pairs": the most frequent pairs ----------------------------------------------

// Columns: "First", "Second", "Count", "Expected"; at most 100 rows, most
// frequent first (see stats::TopPairs).
constexpr int kPairsColumns = 4;
constexpr int kPairsShown = 100;

TextGrid BuildPairsGrid(const History& history);

// --- "Triples": the most frequent triples ------------------------------------------

// Columns: "First", "Second", "Third", "Count", "Expected"; at most 100 rows,
// most frequent first (see stats::TopTriples); none for a game of fewer than
// three numbers per draw.
constexpr int kTriplesColumns = 5;
constexpr int kTriplesShown = 100;

TextGrid BuildTriplesGrid(const History& history);

// The document's draws as the statistics read them, newest first. The
// records' texts are views into the document: valid until its next load.
std::vector<stats::DrawRecord> DrawRecords(const DrawHistory& history);
// The same with the bonus numbers of each draw as its numbers.
std::vector<stats::DrawRecord> BonusRecords(const DrawHistory& history);

// --- Sorting ------------------------------------------------------------------------

// The order of a header click, for every sortable grid: cells that read as a
// value come first, by value: a decimal number ("12", "-3", "7.67" or "7,67",
// also a share "62,50%") or a date "d.m.y" (by year, month, day). Other
// cells ("never", "-", empty) come after them, in the order of their texts.
// Equal cells are a tie: the caller keeps their order.
bool CellLess(std::string_view a, std::string_view b);

// --- The settings file -------------------------------------------------------------

// "numbers_dravix.ini" for 6 of 52, "numbers_dravix_5x42.ini" for 5 of 42, ...
inline constexpr char kNumbersSettingsFileName[] = "numbers_dravix.ini";
std::string NumbersSettingsFileName(const Game& game);

// The "last N draws" as an edit box holds it: 1 to 999,999,999 in digits,
// surrounding spaces allowed. Nothing for any other text.
std::optional<int> ParseRecentCount(std::string_view text);

// Why the box's text is not taken as N, with the N the grid goes on
// showing; empty when the text is a valid N.
std::string RecentCountRefusal(std::string_view text, int inUse);

// Why the text of a box that counts draws (1 or more) is not taken: what
// is wrong with it, then inUse (what the window goes on showing). Empty
// when the text is a valid count.
std::string CountRefusal(std::string_view text, std::string_view inUse);

// The N kept in the settings file at path; stats::kDefaultRecentCount when
// there is no file or it holds no valid N.
int ReadRecentCount(const std::filesystem::path& path);
// Writes N into the settings file at path (replaced whole, atomically).
// False, with *error saying why, when it cannot be written.
bool SaveRecentCount(const std::filesystem::path& path, int recentCount,
                     std::string* error = nullptr);

}  // namespace analyzer
