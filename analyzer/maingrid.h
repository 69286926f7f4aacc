// The main window's grid as data: loading a draw file into the draw table
// and the grid, the headers and widths, and the per-draw measures. The window
// (main.h) and the batch export both build the grid through these.
#pragma once

#include <string>
#include <vector>

#include "drawfile.h"
#include "textgrid.h"

namespace analyzer {

constexpr int kMainColumns = 15;
constexpr int kMainDefaultColWidth = 25;
constexpr int kMainInitialRows = 5;

// The header of the draw number column: the numero sign.
inline constexpr char kNumeroSign[] = "\u2116";

// The grid as the window has it before anything is loaded.
TextGrid MakeMainGrid();

// The two messages of a load.
std::string FileNotFoundMessage(const std::string& path);
std::string IncorrectLinesMessage(const std::string& badLines);

// Checks every line of a draw file and gives the correct ones, in file
// order, as views into lines (which must outlive them), and the text of the
// bad line numbers: the file's line numbers counted from 1, in descending
// order, each followed by one space ("10 7 3 ").
std::vector<DrawLine> KeepCorrectLines(const std::vector<std::string>& lines,
                                       std::string& badLines);

// Fills the draw table from slot 0 and the grid's columns 0 to 7 from row 1,
// one row per kept line; the grid gets kept + 1 rows (2 when none, its one
// data row then empty). With sorted, the grid shows each draw's numbers
// ascending; the table always keeps them in file order.
void FillDrawTable(const std::vector<DrawLine>& keptLines, bool sorted, DrawTable& table,
                   TextGrid& grid);

// 15 columns with their widths and header texts.
void SetMainGridLayout(TextGrid& grid);

// Columns 8 to 13 of rows 1 to DrawCount. The average is written with two
// decimals and the given decimal separator.
void WriteMeasures(const DrawTable& table, TextGrid& grid, const std::string& decimalSeparator);

}  // namespace analyzer
