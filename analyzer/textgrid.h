// A grid of texts: what the windows show and what the statistics read back.
// Row 0 is the header row. Cells are UTF-8 texts.
#pragma once

#include <string>
#include <vector>

namespace analyzer {

class TextGrid {
  public:
    TextGrid(int colCount, int rowCount, int defaultColWidth);

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    // Changing the shape keeps the texts of the cells that stay; new cells
    // are empty, new columns get the default width.
    void SetColCount(int count);
    void SetRowCount(int count);

    const std::string& Cell(int col, int row) const { return cells_[Index(col, row)]; }
    std::string& Cell(int col, int row) { return cells_[Index(col, row)]; }

    int ColWidth(int col) const { return colWidths_[static_cast<size_t>(col)]; }
    void SetColWidth(int col, int width) { colWidths_[static_cast<size_t>(col)] = width; }
    int DefaultColWidth() const { return defaultColWidth_; }

  private:
    size_t Index(int col, int row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(colCount_) + static_cast<size_t>(col);
    }

    int colCount_;
    int rowCount_;
    int defaultColWidth_;
    std::vector<std::string> cells_;
    std::vector<int> colWidths_;
};

// The clipboard texts of a grid. Both take rows 0 to lastRow (the caller's
// DrawCount; rows past the grid's end read as empty), trim codes 0 to 32 from
// both ends of each cell and end every line with CR LF.
// One column, one cell per line.
std::string CopyColumnText(const TextGrid& grid, int col, int lastRow);
// Every column of each row, joined by a space and a TAB.
std::string CopyAllText(const TextGrid& grid, int lastRow);

}  // namespace analyzer
