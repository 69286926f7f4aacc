// The analyzer's document: the draws of one draw file of a game
// (drawhistory.h) and the grids the windows show of them: the main grid and
// the "Table" and "Table 2" grids, built when first asked for and dropped
// by the next load that reads its file. Grids are handed out shared: a
// window that keeps a grid keeps it whole through later loads ("the open
// window keeps what it showed").
//
// Plain C++: a window, the batch export and a test use it alike.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "analyzer/core/drawhistory.h"
#include "analyzer/core/tables.h"
#include "analyzer/core/textgrid.h"

namespace analyzer {

class History : public DrawHistory {
  public:
    History(std::string decimalSeparator, const Game& game);

    // The document as of the draw in slot (0 <= slot < DrawCount()): the one
    // that loading the draw file cut at that draw (every line newer than it
    // removed) would give. Its draws are slots slot..DrawCount() - 1 of this
    // one with their texts, and it keeps the game, the decimal separator and
    // the sorted flag; its grids are built afresh when asked for.
    History AsOf(int slot) const;

    // DrawHistory's loads, dropping the grids when the file was read.
    LoadReport Load(const std::filesystem::path& path, bool sorted);
    LoadReport LoadText(std::string_view text, bool sorted);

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

  private:
    RunCount CountRun(StatisticsGrid which, std::string_view threshold, int col, bool above) const;
    void DropGrids();

    mutable std::shared_ptr<const TextGrid> mainGrid_;
    mutable std::shared_ptr<const TextGrid> table_;
    mutable std::shared_ptr<const TextGrid> table2_;
};

}  // namespace analyzer
