// Filters: ranges over the measures that a combination's numbers alone
// decide (measures.h: CombinationDecides: "Sum", "Odd", the bands, "Min",
// "Max-Min", "Sum Even", ...; not "First", "Last", their flags or "Prev"),
// plus the filter's own measure "Shared with newest": how many numbers a
// combination shares with the newest draw of the history (of the as-of draw
// in a back-test), the "Prev" a ticket would have if it were drawn next.
//
// A filter file holds one range per line, NAME being the measure's column
// header as the grids show it; blank lines and lines starting with '#' are
// skipped:
//     # a filter set of 6 of 52
//     Sum = 120..200
//     E = O = 1..1
//     Average = 20.5..33
//     Shared with newest = 0..1
// Both bounds are included. "Average" takes numbers with up to two decimals
// (a point), every other measure whole numbers. Around NAME, "=" and the
// bounds, spaces and TABs are free; NAME is everything before the last "="
// ("E = O" holds one). A line of another shape, an unknown NAME, a measure
// the combination does not decide, LOW above HIGH or a measure named twice
// is an error, with the line's number.
//
// The back-test judges every draw of a history as if it had been a ticket:
// a draw passes when every range holds its value, "Shared with newest"
// being its "Prev" (the numbers it shares with the draw before it; the
// oldest draw, which has none, is then left out).
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/drawhistory.h"
#include "analyzer/core/measures.h"

namespace analyzer {

inline constexpr char kSharedWithNewest[] = "Shared with newest";

// What a filter range ranges over: a measure of the table that the numbers
// of a combination decide (Measure::CombinationDecides), or the filter's own
// measure, "Shared with newest", which no grid shows: its value depends on
// the newest draw as much as on the combination.
class FilterMeasure {
  public:
    enum class Kind { Table, SharedWithNewest };

    // A measure of the table.
    explicit FilterMeasure(const Measure& measure) : kind_(Kind::Table), measure_(&measure) {}
    static FilterMeasure SharedWithNewest() { return FilterMeasure(); }

    Kind GetKind() const { return kind_; }
    bool IsSharedWithNewest() const { return kind_ == Kind::SharedWithNewest; }
    // The measure of the table (Kind::Table only).
    const Measure& TableMeasure() const { return *measure_; }
    // The column header, or "Shared with newest".
    std::string Name() const;
    // The decimals its values are written with: 2 for "Average" (its values
    // are hundredths), 0 for every other.
    int Decimals() const;
    bool operator==(const FilterMeasure&) const = default;

  private:
    FilterMeasure() = default;

    Kind kind_ = Kind::SharedWithNewest;
    const Measure* measure_ = nullptr;  // Kind::Table
};

struct FilterRange {
    FilterMeasure measure = FilterMeasure::SharedWithNewest();
    // Both included, in the measure's values ("Average": hundredths).
    int low = 0;
    int high = 0;

    std::string Name() const { return measure.Name(); }
    bool operator==(const FilterRange&) const = default;
};

struct FilterSet {
    std::vector<FilterRange> ranges;

    // Whether a range is "Shared with newest".
    bool UsesNewest() const;
    bool operator==(const FilterSet&) const = default;
};

// The names a filter of the game ranges over, in the grids' order:
// CombinationMeasures, then "Shared with newest".
std::vector<std::string> FilterNames(const Game& game);

// The filter measure of that name (SameName: case aside); nothing for a
// name that is none.
std::optional<FilterMeasure> FindFilterMeasure(const Game& game, std::string_view name);

// A bound as the file writes it: "25.50" for "Average" (hundredths), else
// the whole number.
std::string FilterValueText(const FilterMeasure& measure, int value);
// A bound as the file reads it (trimmed); nothing when it is no number the
// measure takes: digits, for "Average" also a point and up to two decimals.
std::optional<int> ParseFilterValue(const FilterMeasure& measure, std::string_view text);

// A range as the "Filters" tab's grid gives it: the low and high texts of a
// measure's row, trimmed; an empty one leaves that side open (the measure's
// least or greatest value, MeasureSpan). Nothing for two empty texts, or
// with *error set for a text that is no value of the measure
// (ParseFilterValue) or a low above the high.
std::optional<FilterRange> RangeFromTexts(const Game& game, const FilterMeasure& measure,
                                          std::string_view low, std::string_view high,
                                          std::string* error);

// "Sum = 120..200"
std::string FilterLineText(const FilterRange& range);
// The file of a set: one line per range, in order, each ended by "\n".
std::string FilterFileText(const FilterSet& set);

struct FilterFile {
    FilterSet set;  // the correct lines' ranges, in file order
    // One per incorrect line, in file order: "Error - filter line 3: ...".
    std::vector<std::string> errors;
};

// A filter file's text (a UTF-8 byte order mark skipped) for the game.
FilterFile ParseFilterText(std::string_view text, const Game& game);

// The range's measure for numbers (in any order); newest: the draw
// "Shared with newest" counts against (empty: 0 shared). The measures' own
// rules (MeasureTable::Value), "Shared with newest" being "Prev" against
// newest.
int FilterValue(const MeasureTable& table, const FilterRange& range, DrawNumbers numbers,
                DrawNumbers newest);
bool Passes(const MeasureTable& table, const FilterSet& set, DrawNumbers numbers,
            DrawNumbers newest);

struct BackTest {
    int draws = 0;    // the draws judged
    int passing = 0;  // of them, those every range holds
    // Per range, in the set's order: the draws it rejects (fails), and those
    // it alone rejects (they hold every other range).
    std::vector<int> fails;
    std::vector<int> rejectedAlone;
};

// The back-test over the draws of the history; nothing when cancel is set
// meanwhile.
std::optional<BackTest> RunBackTest(const DrawHistory& history, const FilterSet& set,
                                    const std::atomic<bool>* cancel = nullptr);

// The two-sided p-value of `passing` of `draws` when each passes with
// probability p, independently: twice the smaller tail of the binomial law,
// at most 1.
double BinomialPValue(int draws, int passing, double p);

}  // namespace analyzer
