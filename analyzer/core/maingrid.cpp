/*
 * Turns draws into the text rows of the main grid, either collected in a TextGrid or streamed as
 * copy text. Both paths take their rows from MainRow::Format, so they show the same texts. The
 * column order is spelled out separately in MainColumnCount, SetMainGridLayout and
 * MainRow::Format, and a new kind of column has to be added to all three.
 */
#include "analyzer/core/maingrid.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace analyzer {
namespace {

// Decimal text of value after prefix, at p; the end of the text.
char* PutNumber(char* p, int value, std::string_view prefix = {}) {
    p = std::copy(prefix.begin(), prefix.end(), p);
    // The tests look at the whole value, not the digit, so 305 keeps its middle zero while 7 gets
    // no leading ones.
    if (value >= 0 && value < 1000) {  // the numbers and nearly every measure
        if (value >= 100) *p++ = static_cast<char>('0' + value / 100);
        if (value >= 10) *p++ = static_cast<char>('0' + value / 10 % 10);
        *p++ = static_cast<char>('0' + value % 10);
        return p;
    }
    // Twelve characters hold any 32-bit int: the longest, -2147483648, takes 11.
    return std::to_chars(p, p + 12, value).ptr;
}

// Needs hundredths >= 0, since the last two digits are formed by hand. 2405 gives "24", the
// separator, then '0' and '5'. A separator longer than 8 bytes is cut to keep the cell within its
// share of the buffer.
char* PutHundredths(char* p, int hundredths, const std::string& separator) {
    p = std::to_chars(p, p + 12, hundredths / 100).ptr;
    p = std::copy(separator.begin(), separator.begin() + std::min<size_t>(separator.size(), 8), p);
    *p++ = static_cast<char>('0' + hundredths / 10 % 10);
    *p++ = static_cast<char>('0' + hundredths % 10);
    return p;
}

const std::vector<const Measure*>& MainMeasures(const Game& game) {
    return MeasureTable::Of(game).OfGrid(GridKind::Main);
}

}  // namespace

int MainColumnCount(const Game& game) {
    return 2 + game.drawn + game.bonusDrawn + static_cast<int>(MainMeasures(game).size()) + 1;
}

TextGrid MakeMainGrid(const Game& game) {
    return TextGrid(MainColumnCount(game), kMainInitialRows, kMainDefaultColWidth);
}

void SetMainGridLayout(TextGrid& grid, const Game& game) {
    grid.SetColCount(MainColumnCount(game));
    int c = 0;
    // c moves on in SetCell, so the width has to be set first to land on the same column.
    const auto column = [&](const std::string& header, int width) {
        grid.SetColWidth(c, width);
        grid.SetCell(c++, 0, header);
    };
    column(kNumeroSign, 40);
    column("Date of draw", 70);
    for (int j = 1; j <= game.drawn; ++j)
        column(std::string("A").append(std::to_string(j)), kMainDefaultColWidth);
    for (int j = 1; j <= game.bonusDrawn; ++j)
        column(std::string("B").append(std::to_string(j)), kMainDefaultColWidth);
    for (const Measure* m : MainMeasures(game))
        column(m->header, m->Width(GridKind::Main));
    column("", kMainDefaultColWidth);
}

void MainRow::Format(const DrawHistory& history, int slot) {
    const MeasureTable& measures = history.Measures();
    const std::vector<const Measure*>& mains = measures.OfGrid(GridKind::Main);
    const int k = history.GameOf().drawn;
    const int j = history.GameOf().bonusDrawn;
    const size_t columns = static_cast<size_t>(2 + k + j) + mains.size() + 1;
    // Empties every cell, which is also what leaves the last column blank: nothing below writes to
    // it.
    cells_.assign(columns, {});
    // At most 16 characters a cell (a number, a measure, an average with a
    // separator of up to 8 bytes): the buffer never grows while the views
    // into it are taken.
    buffer_.resize(columns * 24);
    cells_[0] = history.DrawNumber(slot);
    cells_[1] = history.Date(slot);
    const DrawNumbers draw = history.Draws()[slot];
    const DrawNumbers bonus = history.Draws().Bonus(slot);
    uint8_t shown[common::kMaxDrawn + common::kMaxBonusDrawn];
    std::copy(bonus.begin(), bonus.end(), std::copy(draw.begin(), draw.end(), shown));
    // Only the copy is sorted, the two pools apart so that bonus numbers stay behind the main
    // ones. The measures below still get the draw in its stored order.
    if (history.Sorted()) {
        SortNumbers(shown, k);
        SortNumbers(shown + k, j);
    }

    char* p = buffer_.data();
    size_t col = 2;
    // Texts are packed end to end: the cell runs from p to end, and the next one starts at end. p
    // must not move before the view is taken.
    const auto put = [&](char* end) {
        cells_[col++] = std::string_view(p, static_cast<size_t>(end - p));
        p = end;
    };
    for (int i = 0; i < k + j; ++i)
        put(PutNumber(p, shown[i]));
    const DrawNumbers before = history.DrawBefore(slot);
    for (const Measure* m : mains) {
        const int value = measures.Value(*m, draw, before);
        // Only a decimals value of exactly 2 prints a fraction; any other prints a whole number,
        // and mainPrefix applies only there.
        put(m->decimals == 2 ? PutHundredths(p, value, history.DecimalSeparator())
                             : PutNumber(p, value, m->mainPrefix));
    }
}

TextGrid BuildMainGrid(const DrawHistory& history) {
    const Game& game = history.GameOf();
    TextGrid grid = MakeMainGrid(game);
    grid.SetRowCount(history.MainRowCount());
    SetMainGridLayout(grid, game);
    MainRow row;
    for (int slot = 0; slot < history.DrawCount(); ++slot) {
        row.Format(history, slot);
        // Row 0 holds the headers, so slot 0 goes to row 1.
        for (int c = 0; c < row.ColumnCount(); ++c)
            grid.SetCell(c, slot + 1, row.Cell(c));
    }
    return grid;
}

void WriteMainCopyAll(const DrawHistory& history, std::ostream& out) {
    const Game& game = history.GameOf();
    // This grid supplies only the header row and the column count; no draw is put into it.
    TextGrid header = MakeMainGrid(game);
    SetMainGridLayout(header, game);
    const int columns = header.ColCount();
    std::string line;
    AppendCopyLine(line, columns, [&](int c) { return header.Cell(c, 0); });
    out << line;
    MainRow row;
    for (int slot = 0; slot < history.DrawCount(); ++slot) {
        row.Format(history, slot);
        // The line is appended to, so without clearing it each row would repeat the ones before
        // it.
        line.clear();
        AppendCopyLine(line, columns, [&](int c) { return row.Cell(c); });
        out << line;
    }
}

}  // namespace analyzer
