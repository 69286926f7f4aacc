/*
 * Turns a history into a grid of run figures. For each State measure it settles a threshold, takes
 * the measure's column over the draws, passes both to the statistics library and writes the
 * results as texts. BuildRunBoard drives this, and the thresholds it takes are indexed by state
 * file line, which is how BoardThresholds lays them out. Cells are addressed by RunBoardColumn
 * throughout, so a change to that enum must also reach the header arrays and the functions that
 * fill a row. Given a following draw, which NextDrawAfter takes from the full document, the same
 * loop judges the current runs against it and counts them for the summary.
 */
#include "analyzer/core/runboard.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "analyzer/stats/runstats.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

// A figure that does not exist (no run, no earlier run of that length).
constexpr char kNone[] = "-";

// Fixed with two decimals whatever the C locale, with the decimal separator
// the document writes averages with.
std::string Fixed(double value, const std::string& separator, const char* suffix = "") {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    // to_chars writes a point in any locale, so the separator is swapped in here and may have any
    // length: 2.5 with separator "," and suffix "%" becomes "2,50%".
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text + suffix;
}

std::string Optional(const std::optional<double>& value, const std::string& separator,
                     const char* suffix = "") {
    return value ? Fixed(*value, separator, suffix) : kNone;
}

std::optional<double> Percent(const std::optional<double>& share) {
    // An absent share stays absent, so that Optional writes "-" and not "0.00%", which would read
    // as a real figure. A share of 0.25 becomes 25.0.
    if (!share) return std::nullopt;
    return *share * 100.0;
}

void SetHeader(TextGrid& board) {
    // Both arrays have one entry more than kRunBoardColumns because kBoardNextDraw lies just past
    // the ordinary columns. The loop stops at the board's own column count, so a board of 11
    // columns leaves "Next draw" unread. A new column needs an entry in both arrays at its place
    // in the enum: the compiler accepts a list that is too short and fills the end with a null
    // header and a zero width.
    const char* headers[kRunBoardColumns + 1] = {
        "Measure",       "Threshold",     "Above",   "Below",   "Longest above", "Longest below",
        "Average above", "Average below", "Reached", "Went on", "Independent",   "Next draw"};
    const int widths[kRunBoardColumns + 1] = {100, 60, 50, 50, 85, 85, 85, 85, 60, 65, 75, 70};
    for (int c = 0; c < board.ColCount(); ++c) {
        board.SetCell(c, 0, headers[c]);
        board.SetColWidth(c, widths[c]);
    }
}

// Every figure of a row but the measure and its threshold reads text.
void FillFigures(TextGrid& board, int row, std::string_view text) {
    // Running to ColCount, not to kRunBoardColumns, also covers the "Next draw" column when the
    // board has it.
    for (int c = kBoardAbove; c < board.ColCount(); ++c)
        board.SetCell(c, row, text);
}

// Every State measure of a draw, by row of the board (index row - 1).
std::vector<int> MeasuresOf(const MeasureTable& measures, DrawNumbers draw, DrawNumbers before) {
    std::vector<int> values;
    // The values must keep the order of StateMeasures, because BuildRunBoard looks them up by row
    // - 1.
    for (const Measure* m : measures.StateMeasures())
        values.push_back(measures.Value(*m, draw, before));
    return values;
}

std::string Summary(const History& history, const BoardNextDraw& next, int wentOn, int runs) {
    // An empty history has no draw 0 to ask for, so the number is left blank.
    const std::string asOf =
        "As of draw " + std::string(history.DrawCount() > 0 ? history.DrawNumber(0) : "") + ": ";
    if (!next.draw) return asOf + "no draw after it yet";
    // Never fewer than five runs: each even flag is 0 or 1, always on a side
    // of 0.5.
    return asOf + std::to_string(wentOn) + " of " + std::to_string(runs) +
           " runs went on in draw " + next.number;
}

void SetRow(TextGrid& board, int row, const stats::RunStatistics& figures, const RunCount& above,
            const RunCount& below, const std::string& separator) {
    board.SetCell(kBoardAbove, row, above.text);
    board.SetCell(kBoardBelow, row, below.text);
    board.SetCell(kBoardLongestAbove, row, std::to_string(figures.above.longest));
    board.SetCell(kBoardLongestBelow, row, std::to_string(figures.below.longest));
    board.SetCell(kBoardAverageAbove, row, Optional(figures.above.averageLength, separator));
    board.SetCell(kBoardAverageBelow, row, Optional(figures.below.averageLength, separator));
    // At most one side has a current run; with none, the last three say so.
    const stats::RunSide* current = figures.above.current > 0   ? &figures.above
                                    : figures.below.current > 0 ? &figures.below
                                                                : nullptr;
    // The run above is looked at first, then the run below. The last three figures describe one
    // run, so they come from the side found here, while the columns before them are filled for
    // both sides.
    if (!current) {
        for (int c : {kBoardReached, kBoardWentOn, kBoardIndependent})
            board.SetCell(c, row, kNone);
        return;
    }
    board.SetCell(kBoardReached, row, std::to_string(current->reachedCurrent));
    board.SetCell(kBoardWentOn, row, Optional(Percent(current->wentOnShare), separator, "%"));
    board.SetCell(kBoardIndependent, row, Optional(Percent(current->share), separator, "%"));
}

}  // namespace

std::string MedianText(const History& history, const Measure& m) {
    std::vector<int> values;
    history.Measures().Column(m, history.Draws(), values);
    if (values.empty()) return {};
    const size_t half = values.size() / 2;
    // Partial sorting is enough: nth_element puts the upper middle value at half and leaves
    // nothing larger before it, so the lower middle value is the maximum of the first half. For 3,
    // 9, 4, 8 half is 2, upper is 8 and lower is the larger of 3 and 4, so twice is 12 and the
    // text "6".
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half),
                     values.end());
    const int upper = values[half];
    if (values.size() % 2 == 1) return std::to_string(upper);
    const int lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half));
    // Keeping the doubled median in integers avoids rounding: 3 and 4 give 7, hence "3" and ".5".
    // The text has a point whatever separator the history uses, since BuildRunBoard reads it back
    // with ReadThreshold.
    const int twice = lower + upper;  // the median is half of it
    return std::to_string(twice / 2) + (twice % 2 != 0 ? ".5" : "");
}

UsedThreshold UsefulThreshold(const History& history, const Measure& m, std::string_view given) {
    UsedThreshold used{std::string(given), std::string(given)};
    // The comparison is of texts, not numbers: with a default of "1", a given "1.0" counts as set
    // by the user and is kept, while a typed "1" cannot be told from the default and gives way.
    if (!m.HasState() || common::TrimControlAndSpace(given) != m.stateDefault) return used;
    if (m.flag) {
        if (m.stateDefault == "0.5") return used;  // "State 2" splits the flags already
        return {"0.5", "0.5, a flag"};
    }
    const std::string median = MedianText(history, m);
    if (median.empty()) return used;
    return {median, "median " + median};
}

int RunBoardRows(const Game& game) {
    return static_cast<int>(MeasureTable::Of(game).StateMeasures().size());
}

std::vector<std::string> BoardThresholds(const Game& game, const std::filesystem::path& stateFile,
                                         std::vector<std::string> remembered) {
    const std::vector<std::string>& defaults = MeasureTable::Of(game).StateLineDefaults();
    // Defaults fill only the tail the remembered list lacks. With 14 defaults and 3 remembered
    // texts, given is 3, the list grows to 14 and entries 3 to 13 are copied in. A longer
    // remembered list is cut to the defaults' length. The resize must come before the copy, which
    // writes into existing elements.
    const size_t given = std::min(remembered.size(), defaults.size());
    remembered.resize(defaults.size());
    std::copy(defaults.begin() + static_cast<std::ptrdiff_t>(given), defaults.end(),
              remembered.begin() + static_cast<std::ptrdiff_t>(given));
    if (const auto lines = ReadStateFile(stateFile, game)) {
        // The file is applied last so that its lines win over remembered texts and defaults. A
        // short file replaces just the first entries.
        for (size_t k = 0; k < lines->size() && k < remembered.size(); ++k)
            remembered[k] = (*lines)[k];
    }
    return remembered;
}

BoardNextDraw NextDrawAfter(const History& full, int slot) {
    // Slots count from the newest draw, so slot 0 has nothing after it and the result has no draw.
    // For slot 5 the following draw is at index 4.
    if (slot <= 0) return {};
    const DrawNumbers draw = full.Draws()[slot - 1];
    // Numbers and text are copied, so the result does not depend on how long the history lives.
    return {std::vector<uint8_t>(draw.begin(), draw.end()), std::string(full.DrawNumber(slot - 1))};
}

RunBoard BuildRunBoard(const History& history, const std::vector<std::string>& tableThresholds,
                       const std::optional<BoardNextDraw>& next) {
    const MeasureTable& measures = history.Measures();
    const std::vector<const Measure*>& rows = measures.StateMeasures();
    const int rowCount = static_cast<int>(rows.size());
    // The extra column depends on next being passed, not on its holding a draw: as of the newest
    // draw the column is there and reads "-". The extra row is the header.
    auto board = std::make_shared<TextGrid>(kRunBoardColumns + (next ? 1 : 0), rowCount + 1, 60);
    SetHeader(*board);
    RunBoard result;

    // The back-test: the next draw's measures, and how many runs went on.
    // The draw before the next draw is the as-of draw, the newest here.
    const bool backTest = next && next->draw;
    std::vector<int> nextMeasures;  // one per row, when backTest
    if (backTest) {
        nextMeasures = MeasuresOf(measures, *next->draw,
                                  history.DrawCount() > 0 ? history.Draws()[0] : DrawNumbers{});
    }
    int runs = 0;
    int wentOn = 0;
    // The grids' rows past the last draw (a document without draws) are
    // empty: the "State" windows' message.
    const int draws = history.DrawCount();
    // Row 0 of the main grid is its header, so the rows below it number MainRowCount - 1. With 2
    // rows and no draws, 1 > 0 marks a row without a draw.
    const bool emptyRows = history.MainRowCount() - 1 > draws;

    std::vector<int> column;
    // Sized once and overwritten for each measure. The copy below does not resize it, so Column
    // has to yield exactly one value per draw.
    std::vector<long long> values(static_cast<size_t>(draws));
    for (int row = 1; row <= rowCount; ++row) {
        const Measure& m = *rows[static_cast<size_t>(row - 1)];
        const StatisticsGrid grid = m.In(GridKind::Table) ? GridKind::Table : GridKind::Table2;
        std::string threshold(m.stateDefault);
        // A state file line belongs to a measure of "Table". A measure taken from "Table 2", one
        // with a negative stateLine, or one past the end of the given list keeps its own default.
        if (grid == GridKind::Table && m.stateLine >= 0 &&
            static_cast<size_t>(m.stateLine) < tableThresholds.size()) {
            threshold = tableThresholds[static_cast<size_t>(m.stateLine)];
        }
        board->SetCell(kBoardMeasure, row, m.header);
        const UsedThreshold used = UsefulThreshold(history, m, threshold);
        board->SetCell(kBoardThreshold, row, used.label);

        const std::optional<double> t = stats::ReadThreshold(used.text);
        // These rows leave the loop before the verdict, so they add nothing to the summary's
        // counts.
        if (!t || emptyRows) {
            FillFigures(*board, row, "N");
            const std::string message = NotIntegerMessage("");
            // An unreadable threshold gives "N" without a message; the message is for empty rows.
            // Its text is the same for each measure, so the search keeps it from being repeated
            // once per row.
            if (t && std::find(result.messages.begin(), result.messages.end(), message) ==
                         result.messages.end()) {
                result.messages.push_back(message);
            }
            continue;
        }
        measures.Column(m, history.Draws(), column);
        std::copy(column.begin(), column.end(), values.begin());
        const stats::RunStatistics figures = stats::ComputeRunStatistics(values, *t);
        // The current runs are the figures' own: the counts "State" shows.
        const RunCount above{std::to_string(figures.above.current), std::nullopt};
        const RunCount below{std::to_string(figures.below.current), std::nullopt};
        SetRow(*board, row, figures, above, below, history.DecimalSeparator());
        // Without next the grid has no such column, and SetCell does not check: column 11 of an
        // 11-column grid would land in the first cell of the following row, or past the end on the
        // last row.
        if (!next) continue;
        const stats::NextDraw verdict =
            backTest
                ? stats::NextDrawVerdict(values, *t, nextMeasures[static_cast<size_t>(row - 1)])
                : stats::NextDraw::NoRun;
        board->SetCell(kBoardNextDraw, row,
                       verdict == stats::NextDraw::Continued ? kNextDrawWentOn
                       : verdict == stats::NextDraw::Broke   ? kNextDrawBroke
                                                             : kNone);
        // NoRun counts in neither total, so the summary's M covers the measures with a current run
        // and K those of them that continued.
        runs += verdict != stats::NextDraw::NoRun ? 1 : 0;
        wentOn += verdict == stats::NextDraw::Continued ? 1 : 0;
    }
    if (next) result.summary = Summary(history, *next, wentOn, runs);
    // The grid becomes read-only for its holders here, so all cells must be written before this.
    result.grid = std::move(board);
    return result;
}

}  // namespace analyzer
