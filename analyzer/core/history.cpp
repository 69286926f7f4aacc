/*
 * Serves up to three grids over the inherited draws, each built on first request and cached in a
 * mutable pointer until a load that read its file resets them. The statistics grids are built from
 * the main grid, so asking for one also builds and caches the main grid. Run counts and single
 * measure values are computed from the draws and leave these caches alone.
 */
#include "analyzer/core/history.h"

#include "analyzer/core/maingrid.h"

namespace analyzer {

History::History(std::string decimalSeparator, const Game& game)
    : DrawHistory(std::move(decimalSeparator), game) {}

History History::AsOf(int slot) const {
    History cut(DecimalSeparator(), GameOf());
    cut.CopyFrom(*this, slot);
    return cut;
}

LoadReport History::Load(const std::filesystem::path& path, bool sorted) {
    LoadReport report = DrawHistory::Load(path, sorted);
    if (report.read) DropGrids();
    return report;
}

LoadReport History::LoadText(std::string_view text, bool sorted) {
    LoadReport report = DrawHistory::LoadText(text, sorted);
    if (report.read) DropGrids();
    return report;
}

// All three go together: table_ and table2_ derive from the main grid, so a survivor would show
// the previous load's draws.
void History::DropGrids() {
    mainGrid_.reset();
    table_.reset();
    table2_.reset();
}

std::shared_ptr<const TextGrid> History::MainGrid() const {
    if (!mainGrid_) mainGrid_ = std::make_shared<const TextGrid>(BuildMainGrid(*this));
    return mainGrid_;
}

std::shared_ptr<const TextGrid> History::Grid(StatisticsGrid which) const {
    // A reference to the member, so the assignment below fills the cache itself.
    std::shared_ptr<const TextGrid>& grid = which == StatisticsGrid::Table ? table_ : table2_;
    if (!grid) {
        TextGrid built(StatisticsColumnCount(GameOf(), which), 2, kTableDefaultColWidth);
        BuildStatisticsGrid(*this, which, *MainGrid(), built);
        grid = std::make_shared<const TextGrid>(std::move(built));
    }
    return grid;
}

// slot indexes the draws without a check here, so it must lie in 0..DrawCount() - 1.
int History::MeasureValue(StatisticsGrid which, int col, int slot) const {
    return Measures().Value(StatisticMeasure(GameOf(), which, col), Draws()[slot],
                            DrawBefore(slot));
}

RunCount History::CountRun(StatisticsGrid which, std::string_view threshold, int col,
                           bool above) const {
    // The rows of the statistics grid as it would be built, without building
    // it: row r holds the value of draw r - 1, and the rows past the last
    // draw (a document that kept no draw) are empty, no integer.
    const std::optional<double> t = stats::ReadThreshold(threshold);
    if (!t) return {"N", std::nullopt};
    const Measure& measure = StatisticMeasure(GameOf(), which, col);
    int n = 0;
    for (; n < DrawCount(); ++n) {
        const double v = Measures().Value(measure, Draws()[n], DrawBefore(n));
        // The comparison is strict: with values 3, 2, 1 from slot 0 on and threshold "1", a run
        // above it ends at n = 2 and gives "2".
        if (above ? !(v > *t) : !(v < *t)) return {std::to_string(n), std::nullopt};
    }
    // Reached only when every draw passed. With no draws and a main row count of 2, 1 > 0 holds
    // and the run ends on the empty row.
    if (MainRowCount() - 1 > DrawCount()) return {"", std::string()};
    return {std::to_string(n), std::nullopt};
}

RunCount History::CountRunAbove(StatisticsGrid which, std::string_view threshold, int col) const {
    return CountRun(which, threshold, col, true);
}

RunCount History::CountRunBelow(StatisticsGrid which, std::string_view threshold, int col) const {
    return CountRun(which, threshold, col, false);
}

void History::WriteMainCopyAll(std::ostream& out) const {
    analyzer::WriteMainCopyAll(*this, out);
}

}  // namespace analyzer
