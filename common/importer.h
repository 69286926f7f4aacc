// The importer: a history file of another source (CSV, text or JSON) into
// a draw file of a game of the registry (drawline.h).
//
//     ImportResult result = ImportHistory(bytes, game, {});
//     result.detected;   // {"encoding UTF-8 with a byte order mark", "separator ;", ...}
//     result.leftOut;    // {"line 812: the bonus number 0 is not one of 1..59"}
//     DrawFileText(result, game);  // "812 29.08.2025 18 30 40 48 52 + 7\r\n..."
//
// What it detects, in order:
//   - the encoding: UTF-8 with or without a byte order mark, UTF-16 or
//     UTF-32 with one, else Windows-1252; a UTF-8 text with stray
//     Windows-1252 bytes (a no-break space 0xA0) reads those bytes as
//     Windows-1252. A no-break space is a space.
//   - JSON (the text starts with '[' or '{'): an array of objects, or the
//     first array of objects inside an object; each object is a row, its
//     keys the header, a list of numbers one field.
//   - the separator: of ';', TAB, ',', '|' and runs of spaces, the one that
//     splits the most lines into the same count of two fields or more
//     (double quotes around a field are read as CSV writes them).
//   - a header row: leading rows with no field that starts with a digit;
//     the last of them names the columns.
//   - the main numbers: a run of k columns whose values are k different
//     numbers of 1..n in the most rows, or one field holding them apart by
//     '|', '-', ',' or spaces. Two such runs (a line holding two draws)
//     take the first; header names (Nr1, Ball 1, N1) help, names of other
//     things (Week, Draw, Prize) count against a run.
//   - the bonus numbers of a game with a second pool: the run of j columns
//     after the main ones (a header such as "Bonus" or "Star" first).
//   - the date column: the column whose values are dates in the most rows:
//     29.01.2025, 1/2/2025 (day or month first, told from the values: a
//     first part above 12 is a day, a second one a month), 2025-08-29,
//     2025.08.29., "Friday 31st January 2025", "31 Jan 2025", "Jan 31, 2025".
//     A row without a date gets the date token "0".
//   - the draw-number column, by its header (Draw, No, Nr, Number, #, ID).
// Every other column (prize counts and amounts) is ignored.
//
// The draws are written newest first: by date where every draw has one
// (the file's order kept among the draws of one day), else in the file's
// order, turned round when its dates run oldest first. Their numbers come
// from the draw-number column, else are counted from the oldest draw = 1.
//
// A row that is no draw of the game is left out and listed with its line;
// a layout that cannot be decided is taken one way and said so (choices),
// and ImportOptions sets it instead.
//
// Plain C++; time and memory stay linear in the text's size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/games.h"

namespace common {

// How numeric dates are ordered.
enum class DateOrder { DayFirst, MonthFirst, YearFirst };

// One number source: a column (counted from 0), and the place of the number
// within a field that holds several (-1: the field is the one number).
struct ImportCell {
    int column = 0;
    int part = -1;
    friend bool operator==(const ImportCell&, const ImportCell&) = default;
};

// The layout of a history file.
struct ImportLayout {
    bool json = false;
    char separator = ';';  // ';', '\t', ',', '|', or ' ' for runs of spaces
    bool header = false;
    int dateColumn = -1;  // -1: no dates
    DateOrder dateOrder = DateOrder::DayFirst;
    int numberColumn = -1;  // -1: the draws are counted
    std::vector<ImportCell> main;
    std::vector<ImportCell> bonus;
};

// How the draws are put newest first.
enum class ImportOrder {
    Detected,  // by date where every draw has one, else the file's (turned round when oldest first)
    ByDate,    // by date, newest first; draws without one last, in the file's order
    AsInFile,  // the file's order: it runs newest first
    TurnedRound,  // the file's order turned round: it runs oldest first
};

// What the user sets instead of what is detected.
struct ImportOptions {
    ImportOrder order = ImportOrder::Detected;
    std::optional<char> separator;
    // The date form: a DateOrder, or no dates at all (noDates).
    std::optional<DateOrder> dateOrder;
    bool noDates = false;
    // --columns: each given part replaces the detected one.
    bool columnsSet = false;
    std::optional<int> dateColumn;    // -1: none
    std::optional<int> numberColumn;  // -1: none
    std::vector<ImportCell> main;     // empty: detected
    std::vector<ImportCell> bonus;
};

// Reads the texts of --separator (";", ",", "tab", "space", "|"),
// --date-format (DMY, MDY, YMD, none) and --columns
// ("date=2,number=1,main=4-8,bonus=9", columns counted from 1; one column
// for main or bonus is a field holding them all; 0 for date or number: none)
// into options. Empty when fine, else the message ("Error - ...!"). Empty
// texts set nothing.
std::string ParseImportOptions(std::string_view separator, std::string_view dateFormat,
                               std::string_view columns, ImportOptions& options);

// The texts of a layout as those three options take them back.
std::string SeparatorText(char separator);
std::string DateFormatText(const ImportLayout& layout);
std::string ColumnsText(const ImportLayout& layout, int bonusDrawn);

// One draw read.
struct ImportedDraw {
    std::string number;  // the draw number written
    int32_t date = 0;    // YYYYMMDD; 0: none
    std::array<uint8_t, kMaxDrawn> main{};
    std::array<uint8_t, kMaxBonusDrawn> bonus{};
    uint32_t line = 0;  // the file's line, counted from 1
};

struct ImportResult {
    // Why nothing could be imported ("Error - ...!"); empty when draws were.
    std::string error;
    ImportLayout layout;
    // What was detected, one phrase each ("separator ;").
    std::vector<std::string> detected;
    // Layouts that could not be decided: what was found, and the choice taken.
    std::vector<std::string> choices;
    // The rows left out: the first kListedLeftOut, "line 812: ...".
    std::vector<std::string> leftOut;
    size_t leftOutCount = 0;
    static constexpr size_t kListedLeftOut = 1000;
    // When most rows are no draws of the game: which game they fit
    // ("the rows fit 5x90: import them as that game"); else empty.
    std::string hint;
    // The draws, newest first, their numbers in the order of the file.
    std::vector<ImportedDraw> draws;
    // The draws in the order of the file (indexes into draws), first rows
    // first: what a preview shows.
    std::vector<size_t> fileOrder;
};

// Imports a history file's bytes as draws of game. hintGames: the games the
// hint may name (the registry's), besides a shape the rows give.
ImportResult ImportHistory(std::string_view bytes, const Game& game, const ImportOptions& options,
                           const std::vector<const Game*>& hintGames = {});

// A draw as a draw line: "812 29.08.2025 18 30 40 48 52 + 7".
std::string DrawLineText(const ImportedDraw& draw, const Game& game);
// The date token: "29.08.2025", or "0".
std::string DateToken(int32_t date);
// The draw file of the result: its lines, newest first, each ending in CR LF.
std::string DrawFileText(const ImportResult& result, const Game& game);
// The report for the command line and the dialog: what was detected, the
// choices taken, the count of draws, the lines left out, the hint.
std::string ImportReport(const ImportResult& result, const Game& game);

}  // namespace common
