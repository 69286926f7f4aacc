// A grid of texts: what the windows show and what the statistics read back.
// Row 0 is the header row. Cells are UTF-8 texts.
//
// The main grid of a long history has over a million cells, nearly all of
// them a few characters long, so a cell is 8 bytes: texts of up to 7 bytes
// are kept in the cell itself, longer ones in one shared buffer (the arena)
// that the cell points into. Rewritten texts leave their old copy in the
// arena until it holds more dead bytes than live ones, when it is compacted.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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

    // The text of a cell; valid until the grid is next changed.
    std::string_view Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text) {
        CellRef& ref = cells_[Index(col, row)];
        if (text.size() > kInlineMax || ref.bytes[7] == kInArena) return SetCellSlow(ref, text);
        // A byte loop: a library call would cost more than these few bytes.
        for (size_t i = 0; i < text.size(); ++i)
            ref.bytes[i] = static_cast<uint8_t>(text[i]);
        ref.bytes[7] = static_cast<uint8_t>(text.size());
    }

    int ColWidth(int col) const { return colWidths_[static_cast<size_t>(col)]; }
    void SetColWidth(int col, int width) { colWidths_[static_cast<size_t>(col)] = width; }
    int DefaultColWidth() const { return defaultColWidth_; }

  private:
    // bytes[7] <= kInlineMax: the text is bytes[0, bytes[7]). kInArena: the
    // text is in the arena at the 48-bit offset in bytes[0..5], as a 4-byte
    // length followed by the bytes. A zeroed cell is the empty text.
    struct CellRef {
        uint8_t bytes[8];
    };
    static constexpr uint8_t kInlineMax = 7;
    static constexpr uint8_t kInArena = 0xFF;

    size_t Index(int col, int row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(colCount_) + static_cast<size_t>(col);
    }
    size_t ArenaSize(const CellRef& ref) const;
    void SetCellSlow(CellRef& ref, std::string_view text);
    void Compact();

    int colCount_;
    int rowCount_;
    int defaultColWidth_;
    std::vector<CellRef> cells_;
    std::string arena_;
    size_t liveArenaBytes_ = 0;
    std::vector<int> colWidths_;
};

// The clipboard texts of a grid. Both take rows 0 to lastRow (the caller's
// DrawCount; rows past the grid's end read as empty), trim codes 0 to 32 from
// both ends of each cell and end every line with CR LF.
// One column, one cell per line.
std::string CopyColumnText(const TextGrid& grid, int col, int lastRow);
// Every column of each row, joined by a space and a TAB.
std::string CopyAllText(const TextGrid& grid, int lastRow);

// A cell's text as the copies take it: codes 0 to 32 trimmed at both ends.
std::string_view TrimCell(std::string_view text);

// Appends one line of "Copy All": cell(0) to cell(cols - 1), each trimmed of
// codes 0 to 32 at both ends, joined by a space and a TAB, then CR LF.
template <typename Cell>
void AppendCopyLine(std::string& text, int cols, Cell&& cell) {
    for (int c = 0; c < cols; ++c) {
        if (c > 0) text += " \t";
        text += TrimCell(cell(c));
    }
    text += "\r\n";
}

}  // namespace analyzer
