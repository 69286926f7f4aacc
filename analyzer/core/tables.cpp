/*
 * Fills the statistics grids from a history, counts runs down a grid column and handles the state
 * file. Column numbers are FirstStatisticColumn plus a measure's position in OfGrid; the lookups
 * between columns and measures and BuildStatisticsGrid share that rule and must change together.
 * BuildStatisticsGrid copies its leading columns from the main grid, which therefore has to be
 * filled first. For the state file, a stamp from StampOf is kept by the caller and later handed to
 * ChangedSince, which compares it with the file's present state.
 */
#include "analyzer/core/tables.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>

#include "analyzer/stats/runstats.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

void SetInt(TextGrid& grid, int col, int row, int value) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room.
    char buffer[16];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    grid.SetCell(col, row, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

template <typename Compare>
RunCount CountRun(std::string_view threshold, const TextGrid& grid, int col, Compare passes) {
    // The threshold is read before any cell, so an unreadable one gives "N" even when the column
    // also holds bad cells.
    const std::optional<double> t = stats::ReadThreshold(threshold);
    if (!t) return {"N", std::nullopt};
    int n = 0;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const std::string_view cell = grid.Cell(col, r);
        const std::optional<long long> v = stats::ReadCellInteger(cell);
        // A cell that is no integer discards the count so far. Cells below the row that ends the
        // run are not read, so a bad one there goes unreported.
        if (!v) return {"", std::string(cell)};
        // Both callers compare strictly, so a value equal to the threshold ends either run. For
        // threshold 3 and cells 5, 4, 3, 9 the run above is 2 and the run below is 0.
        if (!passes(static_cast<double>(*v), *t)) break;
        ++n;
    }
    return {std::to_string(n), std::nullopt};
}

}  // namespace

const std::vector<const Measure*>& StatisticMeasures(const Game& game, StatisticsGrid which) {
    return MeasureTable::Of(game).OfGrid(which);
}

int StatisticsColumnCount(const Game& game, StatisticsGrid which) {
    return FirstStatisticColumn(which) + static_cast<int>(StatisticMeasures(game, which).size());
}

int LastStatisticColumn(const Game& game, StatisticsGrid which) {
    return StatisticsColumnCount(game, which) - 1;
}

const Measure& StatisticMeasure(const Game& game, StatisticsGrid which, int col) {
    // A column before the first statistic column gives a negative difference, which the cast turns
    // into a huge index, so at() throws std::out_of_range for columns too low as well as too high.
    return *StatisticMeasures(game, which)
                .at(static_cast<size_t>(col - FirstStatisticColumn(which)));
}

int StatisticColumn(const Game& game, StatisticsGrid which, const Measure& measure) {
    const std::vector<const Measure*>& columns = StatisticMeasures(game, which);
    // Measures are matched by address, so the argument must be the table's own object; a copy with
    // equal fields gives -1.
    const auto it = std::find(columns.begin(), columns.end(), &measure);
    if (it == columns.end()) return -1;
    return FirstStatisticColumn(which) + static_cast<int>(it - columns.begin());
}

void BuildStatisticsGrid(const DrawHistory& history, StatisticsGrid which, const TextGrid& mainGrid,
                         TextGrid& table) {
    const MeasureTable& measures = history.Measures();
    const std::vector<const Measure*>& columns = measures.OfGrid(which);
    const int first = FirstStatisticColumn(which);
    table.SetColCount(first + static_cast<int>(columns.size()));
    // The shape is set before any cell is written, because a cell's place in the grid depends on
    // the column count.
    table.SetRowCount(mainGrid.RowCount());
    // "№" (and "Date of draw") as the main grid has them.
    table.SetColWidth(0, 40);
    if (which == StatisticsGrid::Table) table.SetColWidth(1, 70);
    for (int c = 0; c < first; ++c)
        table.SetCell(c, 0, mainGrid.Cell(c, 0));
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = first + static_cast<int>(i);
        table.SetColWidth(c, columns[i]->Width(which));
        table.SetCell(c, 0, columns[i]->header);
    }

    // The main grid can have more rows than there are draws, so filling stops at DrawCount. Draw
    // index r - 1 belongs to row r, below the header.
    const int draws = history.DrawCount();
    for (int r = 1; r <= draws; ++r) {
        for (int c = 0; c < first; ++c)
            table.SetCell(c, r, mainGrid.Cell(c, r));
    }
    std::vector<int> values;
    for (size_t i = 0; i < columns.size(); ++i) {
        measures.Column(*columns[i], history.Draws(), values);
        const int c = first + static_cast<int>(i);
        for (int r = 1; r <= draws; ++r)
            SetInt(table, c, r, values[static_cast<size_t>(r - 1)]);
    }
}

RunCount CountRunAbove(std::string_view threshold, const TextGrid& grid, int col) {
    return CountRun(threshold, grid, col, [](double v, double t) { return v > t; });
}

RunCount CountRunBelow(std::string_view threshold, const TextGrid& grid, int col) {
    return CountRun(threshold, grid, col, [](double v, double t) { return v < t; });
}

std::string StateFileName(const Game& game) {
    return GameFileName(game, "state_dravix", ".txt");
}

int StateFileLines(const Game& game) {
    return MeasureTable::Of(game).StateLineCount();
}

std::optional<std::vector<std::string>> ReadStateFile(const std::filesystem::path& path,
                                                      const Game& game) {
    return common::ReadTextLines(path, StateFileLines(game));
}

std::string StateFileText(const std::vector<std::string>& thresholds) {
    return common::JoinLines(thresholds);
}

std::string StateFileNotWrittenMessage(const std::string& path) {
    return "Error - file " + path + " cannot be written!";
}

FileStamp StampOf(const std::filesystem::path& path) {
    struct stat info {};
    // Any failure of stat, not just a missing file, gives a stamp with exists false. A symbolic
    // link is followed, so the stamp describes its target.
    if (::stat(path.c_str(), &info) != 0) return {};
    // The values follow the field order of FileStamp. Seconds and nanoseconds are joined into one
    // count, so two writes within the same second can still differ.
    return {true, static_cast<std::uintmax_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool ChangedSince(const std::filesystem::path& path, const FileStamp& kept) {
    const FileStamp now = StampOf(path);
    // If there was no file when kept was taken and there is one now, the stamps differ in exists,
    // and this counts as a change.
    return now.exists && now != kept;
}

std::string StateFileChangedQuestion(const std::string& path) {
    return "The thresholds in " + path +
           " were changed by another program since State read them.\n\n"
           "Overwrite them with the thresholds of State, or keep theirs?";
}

}  // namespace analyzer
