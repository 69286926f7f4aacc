// The main window's grid as data: its headers and widths, and one draw's row
// of texts (draw number, date, the k numbers, the main grid's measures of
// the table of measures). The document builds the grid from these rows, and
// the batch export writes the same rows without building it.
//
// Columns: "№" and "Date of draw", "A1" to "Ak", for a game with a second
// pool "B1" to "Bj", then the measures of the main grid (all of them of the
// main numbers) ("Max-Min", "Average", "Odd", "Even", "Sum", "Prev") and one
// empty column: 15 columns for 6 of 52, 29 for 20 of 80.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/drawhistory.h"
#include "analyzer/core/textgrid.h"

namespace analyzer {

constexpr int kMainDefaultColWidth = 25;
// The 6-of-52 game's main grid: 15 columns.
constexpr int kMainColumns = 15;

// The header of the draw number column: the numero sign.
inline constexpr char kNumeroSign[] = "\u2116";

// The game's column count: 2 + k + j + the main grid's measures + 1.
int MainColumnCount(const Game& game);

// The grid as the window has it before anything is loaded.
TextGrid MakeMainGrid(const Game& game);

// The columns with their widths and header texts.
void SetMainGridLayout(TextGrid& grid, const Game& game);

// The texts of one draw's row: columns 0 and 1 the draw number and date,
// then the numbers (ascending when the document is sorted; the bonus
// numbers after them, ascending among themselves too), then the
// measures ("Max-Min" after four spaces, the average with two decimals and
// the document's separator), then an empty cell. Valid until the next
// Format.
class MainRow {
  public:
    void Format(const DrawHistory& history, int slot);
    int ColumnCount() const { return static_cast<int>(cells_.size()); }
    std::string_view Cell(int col) const { return cells_[static_cast<size_t>(col)]; }

  private:
    std::vector<std::string_view> cells_;
    std::string buffer_;
};

// The main grid of the document: the layout, then one row per draw.
TextGrid BuildMainGrid(const DrawHistory& history);

// The main grid's "Copy All" text, written row by row without building the
// grid.
void WriteMainCopyAll(const DrawHistory& history, std::ostream& out);

}  // namespace analyzer
