// The main window's grid as data: its headers and widths, and one draw's row
// of texts (draw number, date, the six numbers, the six measures). The
// document builds the grid from these rows, and the batch export writes the
// same rows without building it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analyzer/core/textgrid.h"

namespace analyzer {

class History;

constexpr int kMainColumns = 15;
constexpr int kMainDefaultColWidth = 25;
constexpr int kMainInitialRows = 5;

// The header of the draw number column: the numero sign.
inline constexpr char kNumeroSign[] = "\u2116";

// The grid as the window has it before anything is loaded.
TextGrid MakeMainGrid();

// The two messages of a load. badLines: the bad line numbers as listed,
// each followed by one space ("10 7 3 ").
std::string FileNotFoundMessage(const std::string& path);
std::string IncorrectLinesMessage(const std::string& badLines);

// 15 columns with their widths and header texts.
void SetMainGridLayout(TextGrid& grid);

// The texts of one draw's row: columns 0 and 1 the draw number and date,
// 2 to 7 the numbers (ascending when the document is sorted), 8 "Max-Min"
// (after four spaces), 9 the average with two decimals, 10 to 13 "Odd",
// "Even", "Sum" and "Prev", 14 empty. Valid until the next Format.
class MainRow {
  public:
    void Format(const History& history, int slot);
    std::string_view Cell(int col) const { return cells_[static_cast<size_t>(col)]; }

  private:
    std::array<std::string_view, kMainColumns> cells_{};
    char buffer_[kMainColumns * 16] = {};
};

// The main grid of the document: the layout, then one row per draw.
TextGrid BuildMainGrid(const History& history);

}  // namespace analyzer
