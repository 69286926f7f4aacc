/*
 * Stores a table of texts as 8-byte cells, with texts over 7 bytes kept in one shared buffer.
 * Writing a long text appends it and leaves the old copy behind, while liveArenaBytes_ tracks how
 * many bytes cells still point at. Writes and shape changes must keep that count exact, since it
 * decides when the buffer is rebuilt and how much room the rebuilt one reserves. The copy
 * functions at the end only read cells and join them into lines.
 */
#include "analyzer/core/textgrid.h"

#include <algorithm>
#include <cstring>

#include "common/textfile.h"

namespace analyzer {
namespace {

constexpr size_t kLengthBytes = 4;
constexpr size_t kCompactAbove = 1 << 20;  // small arenas are never worth compacting

// The lowest byte comes first, so the loop runs from the highest down: bytes 0x10, 0x02 and four
// zeros give 0x0210, or 528.
uint64_t ArenaOffset(const uint8_t* bytes) {
    uint64_t offset = 0;
    for (int i = 5; i >= 0; --i)
        offset = offset << 8 | bytes[i];
    return offset;
}

// Entries start at any byte offset, so the length is copied out with memcpy instead of read
// through a possibly misaligned pointer.
uint32_t ArenaLength(const std::string& arena, const uint8_t* bytes) {
    uint32_t length;
    std::memcpy(&length, arena.data() + ArenaOffset(bytes), kLengthBytes);
    return length;
}

}  // namespace

TextGrid::TextGrid(int colCount, int rowCount, int defaultColWidth)
    : colCount_(colCount),
      rowCount_(rowCount),
      defaultColWidth_(defaultColWidth),
      cells_(static_cast<size_t>(colCount) * static_cast<size_t>(rowCount)),
      colWidths_(static_cast<size_t>(colCount), defaultColWidth) {}

// For a short text the view points into the cell itself, otherwise into the arena, so either kind
// is lost when its storage moves. The position is not checked.
std::string_view TextGrid::Cell(int col, int row) const {
    const CellRef& ref = cells_[Index(col, row)];
    const uint8_t tag = ref.bytes[7];
    if (tag != kInArena) return {reinterpret_cast<const char*>(ref.bytes), tag};
    return {arena_.data() + ArenaOffset(ref.bytes) + kLengthBytes, ArenaLength(arena_, ref.bytes)};
}

size_t TextGrid::ArenaSize(const CellRef& ref) const {
    return ref.bytes[7] == kInArena ? kLengthBytes + ArenaLength(arena_, ref.bytes) : 0;
}

// Reached when the new text is long or the old one sits in the arena. The old entry is subtracted
// first, while the cell still says where it is.
void TextGrid::SetCellSlow(CellRef& ref, std::string_view text) {
    liveArenaBytes_ -= ArenaSize(ref);
    if (text.size() <= kInlineMax) {
        if (!text.empty()) std::memcpy(ref.bytes, text.data(), text.size());
        ref.bytes[7] = static_cast<uint8_t>(text.size());
        return;
    }
    // Taken before the appends, so that it points at the length and not at the text.
    uint64_t offset = arena_.size();
    const auto length = static_cast<uint32_t>(text.size());
    arena_.append(reinterpret_cast<const char*>(&length), kLengthBytes);
    arena_.append(text);
    for (int i = 0; i < 6; ++i, offset >>= 8)
        ref.bytes[i] = static_cast<uint8_t>(offset);
    ref.bytes[7] = kInArena;
    liveArenaBytes_ += kLengthBytes + text.size();
    // Runs last because Compact walks the cells, including this one, and needs its finished
    // offset. An arena of 3,000,000 bytes with 1,400,000 live is rebuilt; with 1,600,000 live it
    // is not.
    if (arena_.size() > kCompactAbove && arena_.size() > 2 * liveArenaBytes_) Compact();
}

void TextGrid::Compact() {
    std::string arena;
    arena.reserve(liveArenaBytes_);
    for (CellRef& ref : cells_) {
        if (ref.bytes[7] != kInArena) continue;
        uint64_t offset = arena.size();
        // The old offset is read here, before the loop below overwrites it. The live count stays
        // as it is, since the same entries survive.
        arena.append(arena_, ArenaOffset(ref.bytes), kLengthBytes + ArenaLength(arena_, ref.bytes));
        for (int i = 0; i < 6; ++i, offset >>= 8)
            ref.bytes[i] = static_cast<uint8_t>(offset);
    }
    arena_ = std::move(arena);
}

void TextGrid::SetColCount(int count) {
    if (count == colCount_) return;
    // Cells lie row by row, so a new column count moves nearly all of them: going from 3 columns
    // to 2, column 1 of row 2 moves from index 7 to 5. Arena offsets stay valid, and colCount_
    // changes last because Index still needs the old one.
    std::vector<CellRef> cells(static_cast<size_t>(count) * static_cast<size_t>(rowCount_));
    for (int r = 0; r < rowCount_; ++r) {
        for (int c = 0; c < colCount_; ++c) {
            const CellRef& ref = cells_[Index(c, r)];
            if (c < count) {
                cells[static_cast<size_t>(r) * static_cast<size_t>(count) +
                      static_cast<size_t>(c)] = ref;
            } else {
                liveArenaBytes_ -= ArenaSize(ref);
            }
        }
    }
    cells_ = std::move(cells);
    colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
    colCount_ = count;
}

void TextGrid::SetRowCount(int count) {
    const size_t size = static_cast<size_t>(count) * static_cast<size_t>(colCount_);
    // Dropped rows are at the end, so nothing moves. Their arena bytes only become dead here; the
    // space comes back at a later compaction.
    for (size_t i = size; i < cells_.size(); ++i)
        liveArenaBytes_ -= ArenaSize(cells_[i]);
    cells_.resize(size);
    rowCount_ = count;
}

namespace {

// Rows past the grid's end read as empty cells: a copy may count more rows
// than a grid built before the draw table grew.
std::string_view CellOrEmpty(const TextGrid& grid, int col, int row) {
    if (row >= grid.RowCount()) return {};
    return grid.Cell(col, row);
}

}  // namespace

std::string_view TrimCell(std::string_view text) {
    return common::TrimControlAndSpace(text);
}

// lastRow is included, so 2 gives three lines with the header; a negative one gives an empty text.
std::string CopyColumnText(const TextGrid& grid, int col, int lastRow) {
    std::string text;
    for (int r = 0; r <= lastRow; ++r) {
        text += TrimCell(CellOrEmpty(grid, col, r));
        text += "\r\n";
    }
    return text;
}

std::string CopyAllText(const TextGrid& grid, int lastRow) {
    std::string text;
    for (int r = 0; r <= lastRow; ++r)
        AppendCopyLine(text, grid.ColCount(), [&](int c) { return CellOrEmpty(grid, c, r); });
    return text;
}

}  // namespace analyzer
