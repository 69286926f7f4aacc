/*
 * Stores a grid's cells row by row in one vector and turns them into clipboard text. The column
 * count is the stride of every cell index, so changing it moves the texts to a new vector, while
 * changing the row count only lengthens or shortens the old one.
 */
#include "textgrid.h"

#include <algorithm>

#include "textfile.h"

namespace analyzer {

TextGrid::TextGrid(int colCount, int rowCount, int defaultColWidth)
    : colCount_(colCount),
      rowCount_(rowCount),
      defaultColWidth_(defaultColWidth),
      cells_(static_cast<size_t>(colCount) * static_cast<size_t>(rowCount)),
      colWidths_(static_cast<size_t>(colCount), defaultColWidth) {}

void TextGrid::SetColCount(int count) {
    if (count == colCount_) return;
    std::vector<std::string> cells(static_cast<size_t>(count) * static_cast<size_t>(rowCount_));
    const int keep = std::min(count, colCount_);
    for (int r = 0; r < rowCount_; ++r) {
        for (int c = 0; c < keep; ++c) {
            // Cell still indexes with the old colCount_, which is why that field is updated last.
            // Going from 3 columns to 2, the text at column 1, row 2 moves from index 7 to 5.
            cells[static_cast<size_t>(r) * static_cast<size_t>(count) + static_cast<size_t>(c)] =
                std::move(Cell(c, r));
        }
    }
    cells_ = std::move(cells);
    colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
    colCount_ = count;
}

void TextGrid::SetRowCount(int count) {
    // Rows lie one after another, so the kept cells hold their indexes and only whole rows at the
    // end come or go.
    cells_.resize(static_cast<size_t>(count) * static_cast<size_t>(colCount_));
    rowCount_ = count;
}

namespace {

// Rows past the grid's end read as empty cells: a copy may count more rows
// than a grid built before the draw table grew.
std::string_view CellOrEmpty(const TextGrid& grid, int col, int row) {
    // Only the row is checked; col must be a valid column.
    if (row >= grid.RowCount()) return {};
    return common::TrimControlAndSpace(grid.Cell(col, row));
}

}  // namespace

std::string CopyColumnText(const TextGrid& grid, int col, int lastRow) {
    std::string text;
    for (int r = 0; r <= lastRow; ++r) {
        text += CellOrEmpty(grid, col, r);
        text += "\r\n";
    }
    return text;
}

std::string CopyAllText(const TextGrid& grid, int lastRow) {
    std::string text;
    for (int r = 0; r <= lastRow; ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            // Empty cells keep their separators, so columns stay aligned: a row past the end of a
            // 3-column grid gives two separators and the line end.
            if (c > 0) text += " \t";
            text += CellOrEmpty(grid, c, r);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace analyzer
