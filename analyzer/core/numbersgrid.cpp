/*
 * Turns a draw history into text grids of per-number, pair and triple figures, orders their cells
 * for sorting, and keeps the count of recent draws in a small settings file. The builders first
 * copy the draws into records, hand these to the statistics library and write the results as text
 * under a header in row 0. Sorting goes the other way: it reads values back out of the cell texts,
 * so what the builders write must stay readable to the parser here. One parser of counts serves
 * the edit box, its refusal message and the settings file, so the three agree on what is valid.
 */
#include "analyzer/core/numbersgrid.h"

#include <cmath>
#include <cstdio>

#include "common/textfile.h"

namespace analyzer {
namespace {

constexpr int kNumbersColWidth = 64;
// In the order of the headers in NumbersGridOf. A new column needs its width, its header and its
// SetCell at the same position; a width left out here would be 0.
constexpr int kNumbersColWidths[kNumbersColumns] = {48, 48, 64, 56, 96, 64, 48, 80, 80, 64, 72};
constexpr int kPairsColWidth = 64;

// Two decimals with the document's separator.
std::string TwoDecimals(double value, const std::string& separator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    // The separator may be a text of any length: it replaces the one character '.'.
    if (const size_t dot = text.find('.'); dot != std::string::npos)
        text.replace(dot, 1, separator);
    return text;
}

// The same with a '-' before a value below zero, never "-0.00".
std::string SignedTwoDecimals(double value, const std::string& separator) {
    // Rounding comes first so that a tiny negative shows no sign: -0.004 rounds to -0.0, which
    // equals 0 and is replaced by a plain 0.0. Formatted directly it would read "-0.00".
    const double rounded = std::round(value * 100) / 100;
    return TwoDecimals(rounded == 0 ? 0.0 : rounded, separator);
}

// Digits only, at most 9 of them (always an int).
std::optional<long long> ReadDigits(std::string_view text) {
    // A longer run of digits is refused before it could overflow, so CellLess orders a cell
    // holding one as text.
    if (text.empty() || text.size() > 9) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A cell as a value: a decimal number or a date d.m.y (as yyyymmdd).
std::optional<double> UnsignedCellValue(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is stored too. An empty text gives one
    // empty part, which ReadDigits refuses.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.' || text[i] == ',') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::optional<long long> p[3];
    // Reads at most three parts; a text of four or more matches none of the cases below and is no
    // value.
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        p[i] = ReadDigits(parts[i]);
    if (parts.size() == 1 && p[0]) return static_cast<double>(*p[0]);
    if (parts.size() == 2 && p[0] && p[1]) {
        double fraction = static_cast<double>(*p[1]);
        // Divides once per digit written, so zeros after the separator count: "7,05" has the parts
        // 7 and "05", and 5 / 10 / 10 gives 7.05, not 7.5.
        for (size_t i = 0; i < parts[1].size(); ++i)
            fraction /= 10;
        return static_cast<double>(*p[0]) + fraction;
    }
    // A date needs dots only, so "1,234,567" is no value. "3.11.2024" becomes 20241103, which puts
    // year before month before day when compared as a number.
    if (parts.size() == 3 && p[0] && p[1] && p[2] && text.find(',') == std::string_view::npos)
        return static_cast<double>(*p[2]) * 10000.0 + static_cast<double>(*p[1]) * 100.0 +
               static_cast<double>(*p[0]);
    return std::nullopt;
}

// A cell as a value: a decimal number, negative after a '-' and a share
// after a '%' ("-3", "62,50%"), or a date d.m.y (as yyyymmdd).
std::optional<double> CellValue(std::string_view text) {
    text = TrimCell(text);
    // The '%' goes before the sign is looked at, so "-62,50%" reads as -62.5. A share keeps its
    // written figure and is not divided by 100.
    if (text.ends_with('%')) text.remove_suffix(1);
    if (text.starts_with('-')) {
        const std::optional<double> value = UnsignedCellValue(text.substr(1));
        if (!value) return std::nullopt;
        return -*value;
    }
    return UnsignedCellValue(text);
}

}  // namespace

std::vector<stats::DrawRecord> DrawRecords(const DrawHistory& history) {
    std::vector<stats::DrawRecord> records(static_cast<size_t>(history.DrawCount()));
    for (int slot = 0; slot < history.DrawCount(); ++slot) {
        stats::DrawRecord& record = records[static_cast<size_t>(slot)];
        record.numbers = history.Draws()[slot];
        record.drawNumber = history.DrawNumber(slot);
        record.date = history.Date(slot);
    }
    return records;
}

// Only the numbers are swapped; draw number and date stay those of the same slot, so "Last draw"
// and "Date" work for bonus numbers as well.
std::vector<stats::DrawRecord> BonusRecords(const DrawHistory& history) {
    std::vector<stats::DrawRecord> records = DrawRecords(history);
    for (int slot = 0; slot < history.DrawCount(); ++slot)
        records[static_cast<size_t>(slot)].numbers = history.Draws().Bonus(slot);
    return records;
}

std::string NumbersSettingsFileName(const Game& game) {
    return GameFileName(game, "numbers_dravix", ".ini");
}

namespace {

// The grid of per-number figures of records, numbers of pool (k of n): one
// row per number 1..n, the first column headed firstHeader.
TextGrid NumbersGridOf(const std::vector<stats::DrawRecord>& records, const Game& pool,
                       int recentCount, const std::string& separator,
                       const std::string& firstHeader) {
    const Game& game = pool;
    // records and pool must belong together: the pool sets both the number of rows and the
    // expected hits.
    const stats::NumberStatistics s = stats::ComputeNumberStatistics(records, recentCount, game);

    TextGrid grid(kNumbersColumns, game.highest + 1, kNumbersColWidth);
    const std::string last = std::to_string(recentCount);
    const std::string headers[kNumbersColumns] = {
        firstHeader,  "Hits", "Expected",     "Last " + last, "Expected last " + last,
        "Difference", "Skip", "Average skip", "Longest skip", "Last draw",
        "Date"};
    // Fair draws' hits of a number in the draws "Last N" counts.
    const double recentExpected = s.recentDraws * static_cast<double>(game.drawn) / game.highest;
    // Multiplies by the draws really counted, not by the N asked for, so a short history does not
    // inflate the figure. For 6 of 52 and 26 draws: 26 x 6 / 52 = 3.00. The cast keeps the
    // division from dropping the fraction.
    for (int c = 0; c < kNumbersColumns; ++c) {
        grid.SetCell(c, 0, headers[c]);
        grid.SetColWidth(c, kNumbersColWidths[c]);
    }
    for (int row = 1; row <= game.highest; ++row) {
        // Row 0 holds the headers, so number 1 is in grid row 1 but at index 0 of the statistics.
        const stats::NumberRow& n = s.rows[static_cast<size_t>(row - 1)];
        grid.SetCell(0, row, std::to_string(n.number));
        grid.SetCell(1, row, std::to_string(n.hits));
        grid.SetCell(2, row, TwoDecimals(n.expectedHits, separator));
        grid.SetCell(3, row, std::to_string(n.recentHits));
        grid.SetCell(4, row, TwoDecimals(recentExpected, separator));
        // Taken from the unrounded expected count, so it can differ by 0.01 from what the two
        // shown figures give.
        grid.SetCell(5, row, SignedTwoDecimals(n.recentHits - recentExpected, separator));
        // A number without a current skip gets a word and one without an average an empty cell;
        // neither reads as a value, so CellLess puts them after the figures.
        grid.SetCell(6, row, n.currentSkip ? std::to_string(*n.currentSkip) : kNeverDrawn);
        grid.SetCell(7, row, n.averageSkip ? TwoDecimals(*n.averageSkip, separator) : "");
        grid.SetCell(8, row, std::to_string(n.longestSkip));
        grid.SetCell(9, row, n.lastDrawNumber);
        grid.SetCell(10, row, n.lastDate);
    }
    return grid;
}

}  // namespace

TextGrid BuildNumbersGrid(const History& history, int recentCount) {
    return NumbersGridOf(DrawRecords(history), history.GameOf(), recentCount,
                         history.DecimalSeparator(), "Number");
}

// Passes the bonus pool in place of the game, so rows and expected hits follow the bonus numbers.
TextGrid BuildBonusNumbersGrid(const History& history, int recentCount) {
    return NumbersGridOf(BonusRecords(history), common::BonusPool(history.GameOf()), recentCount,
                         history.DecimalSeparator(), "Bonus");
}

TextGrid BuildNumbersExportGrid(const History& history, int recentCount) {
    TextGrid grid = BuildNumbersGrid(history, recentCount);
    if (!history.GameOf().HasBonus()) return grid;
    const TextGrid bonus = BuildBonusNumbersGrid(history, recentCount);
    // Must be read before the grid grows: it is the row where the second block starts. With 52
    // numbers it is 53, and the bonus header lands there.
    const int first = grid.RowCount();
    grid.SetRowCount(first + bonus.RowCount());
    for (int r = 0; r < bonus.RowCount(); ++r)
        for (int c = 0; c < bonus.ColCount(); ++c)
            grid.SetCell(c, first + r, bonus.Cell(c, r));
    return grid;
}

TextGrid BuildPairsGrid(const History& history) {
    const std::vector<stats::DrawRecord> records = DrawRecords(history);
    const std::vector<stats::PairRow> pairs =
        stats::TopPairs(records, kPairsShown, history.GameOf());
    // One row more than there are pairs, for the header; without pairs the grid is the header
    // alone.
    TextGrid grid(kPairsColumns, static_cast<int>(pairs.size()) + 1, kPairsColWidth);
    const char* const headers[kPairsColumns] = {"First", "Second", "Count", "Expected"};
    for (int c = 0; c < kPairsColumns; ++c)
        grid.SetCell(c, 0, headers[c]);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, std::to_string(pairs[i].first));
        grid.SetCell(1, row, std::to_string(pairs[i].second));
        grid.SetCell(2, row, std::to_string(pairs[i].count));
        grid.SetCell(3, row, TwoDecimals(pairs[i].expected, history.DecimalSeparator()));
    }
    return grid;
}

TextGrid BuildTriplesGrid(const History& history) {
    const std::vector<stats::DrawRecord> records = DrawRecords(history);
    const std::vector<stats::TripleRow> triples =
        stats::TopTriples(records, kTriplesShown, history.GameOf());
    TextGrid grid(kTriplesColumns, static_cast<int>(triples.size()) + 1, kPairsColWidth);
    const char* const headers[kTriplesColumns] = {"First", "Second", "Third", "Count", "Expected"};
    for (int c = 0; c < kTriplesColumns; ++c)
        grid.SetCell(c, 0, headers[c]);
    for (size_t i = 0; i < triples.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, std::to_string(triples[i].first));
        grid.SetCell(1, row, std::to_string(triples[i].second));
        grid.SetCell(2, row, std::to_string(triples[i].third));
        grid.SetCell(3, row, std::to_string(triples[i].count));
        grid.SetCell(4, row, TwoDecimals(triples[i].expected, history.DecimalSeparator()));
    }
    return grid;
}

// By value "9" comes before "12", which plain text order would reverse. Equal values give false
// both ways, so a caller that must keep their order needs a stable sort.
bool CellLess(std::string_view a, std::string_view b) {
    const std::optional<double> x = CellValue(a);
    const std::optional<double> y = CellValue(b);
    if (x && y) return *x < *y;
    // Just one of the two is a value here, and a comes first only if it is that one.
    if (x || y) return x.has_value();
    return a < b;
}

std::optional<int> ParseRecentCount(std::string_view text) {
    // Signs, separators and inner spaces are refused along with letters; zero passes ReadDigits
    // and is refused below. At most nine digits remain, so the cast to int cannot overflow.
    const std::optional<long long> n = ReadDigits(common::TrimControlAndSpace(text));
    if (!n || *n < 1) return std::nullopt;
    return static_cast<int>(*n);
}

// For "abc" the result begins with "abc" in quotes and "is no number of draws: 1 or more."; a
// blank box gets "No number of draws" instead of empty quotes.
std::string CountRefusal(std::string_view text, std::string_view inUse) {
    if (ParseRecentCount(text)) return {};
    const std::string_view typed = common::TrimControlAndSpace(text);
    const std::string what = typed.empty()
                                 ? std::string("No number of draws")
                                 : std::string("\"").append(typed) + "\" is no number of draws";
    return what + ": 1 or more. " + std::string(inUse);
}

std::string RecentCountRefusal(std::string_view text, int inUse) {
    return CountRefusal(text, "The grid shows the last " + std::to_string(inUse) + " draws.");
}

namespace {
constexpr std::string_view kSection = "[Numbers]";
constexpr std::string_view kKey = "LastDraws=";
}  // namespace

int ReadRecentCount(const std::filesystem::path& path) {
    const auto lines = common::ReadTextLines(path, 64);
    if (!lines) return stats::kDefaultRecentCount;
    bool inSection = false;
    for (const std::string& raw : *lines) {
        const std::string_view line = common::TrimControlAndSpace(raw);
        // Every line starting with '[' decides anew, so the key counts only under its own section.
        if (line.starts_with('[')) inSection = line == kSection;
        if (inSection && line.starts_with(kKey)) {
            // An invalid value does not end the search: the first valid one wins, and the default
            // is used if none follows.
            if (const auto n = ParseRecentCount(line.substr(kKey.size()))) return *n;
        }
    }
    return stats::kDefaultRecentCount;
}

// The text holds this one setting only, so anything else in the file is lost. A count outside 1 to
// 999,999,999 would be written but passed over by ReadRecentCount.
bool SaveRecentCount(const std::filesystem::path& path, int recentCount, std::string* error) {
    const std::string text =
        std::string(kSection) + "\n" + std::string(kKey) + std::to_string(recentCount) + "\n";
    return common::SaveFileAtomically(path, text, error);
}

}  // namespace analyzer
