// The analyzer's document: the draws of one draw file and everything the
// windows show of them. It owns
//   - the draw table, exactly as many draws as the file has correct lines,
//     with each draw's number and date texts;
//   - the main grid and the "Table" and "Table 2" grids, built when first
//     asked for and dropped by the next load that reads its file.
// Grids are handed out shared: a window that keeps a grid keeps it whole
// through later loads ("the open window keeps what it showed").
//
// Plain C++: a window, the batch export and a test use it alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/drawfile.h"
#include "analyzer/core/tables.h"
#include "analyzer/core/textgrid.h"

namespace analyzer {

// What a load tells its caller.
struct LoadReport {
    // The messages to show, exact texts, in order: why the file was not
    // read ("Error - file /abs/path not found!", loadmessages.h), or
    // "Error - incorrect lines: ..." when lines were skipped.
    std::vector<std::string> messages;
    // Whether the file was read. When not, the document is as it was.
    bool read = false;
};

// The two statistics grids.
enum class StatisticsGrid { Table, Table2 };

class History {
  public:
    // The main grid writes averages with this decimal separator.
    explicit History(std::string decimalSeparator = ".");

    // The document as of the draw in slot (0 <= slot < DrawCount()): the one
    // that loading the draw file cut at that draw (every line newer than it
    // removed) would give. Its draws are slots slot..DrawCount() - 1 of this
    // one with their texts, and it keeps the decimal separator and the sorted
    // flag; its grids are built afresh when asked for.
    History AsOf(int slot) const;

    // Reads and checks a draw file (a UTF-8 byte order mark at its start is
    // skipped; UTF-16 and UTF-32 with theirs are read too, loadmessages.h)
    // and takes its correct lines as the draws, newest first. sorted: the
    // main grid shows each draw's numbers ascending. A file that cannot be
    // read, or is no regular file, changes nothing and gets its message.
    // Memory: the file's bytes while reading, and about as much again for
    // the draws kept.
    LoadReport Load(const std::filesystem::path& path, bool sorted);
    // The same for the text of a draw file already in memory.
    LoadReport LoadText(std::string_view text, bool sorted);

    int DrawCount() const { return draws_.DrawCount(); }
    const DrawTable& Draws() const { return draws_; }
    // Every draw, newest first, numbers in file order.
    std::span<const Draw> DrawView() const { return draws_.View(); }
    std::string_view DrawNumber(int slot) const;
    std::string_view Date(int slot) const;
    // Whether the last load that read its file was asked for sorted numbers.
    bool Sorted() const { return sorted_; }

    // Rows of the main grid: the header and one per draw; 2 after a load
    // that kept no line (its one data row empty); 5 before any file was read.
    int MainRowCount() const;

    std::shared_ptr<const TextGrid> MainGrid() const;
    std::shared_ptr<const TextGrid> Grid(StatisticsGrid which) const;

    // The run counts of the State windows, on the statistics grid as built
    // from the document now (read from the draws, so that counting never
    // needs the grid built).
    RunCount CountRunAbove(StatisticsGrid which, std::string_view threshold, int col) const;
    RunCount CountRunBelow(StatisticsGrid which, std::string_view threshold, int col) const;
    // The value of a statistic column of the grid for the draw in slot.
    int MeasureValue(StatisticsGrid which, int col, int slot) const;

    // The main grid's "Copy All" text, written row by row without building
    // the grid.
    void WriteMainCopyAll(std::ostream& out) const;

    const std::string& DecimalSeparator() const { return decimalSeparator_; }

  private:
    RunCount CountRun(StatisticsGrid which, std::string_view threshold, int col, bool above) const;

    std::string decimalSeparator_;
    DrawTable draws_;
    // Per draw its number and date, "1234 12.03.2005", at texts_[starts_[i],
    // starts_[i + 1]).
    std::string texts_;
    std::vector<uint64_t> starts_{0};
    bool read_ = false;
    bool sorted_ = false;
    mutable std::shared_ptr<const TextGrid> mainGrid_;
    mutable std::shared_ptr<const TextGrid> table_;
    mutable std::shared_ptr<const TextGrid> table2_;
};

}  // namespace analyzer
