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

struct FilterRange {
    // The measure, or nothing for "Shared with newest".
    const Measure* measure = nullptr;
    // Both included, in the measure's values ("Average": hundredths).
    int low = 0;
    int high = 0;

    std::string Name() const;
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

// The filter measure of that name: found is false for a name that is none
// (measure is nothing for "Shared with newest").
struct FilterMeasure {
    bool found = false;
    const Measure* measure = nullptr;
};
FilterMeasure FindFilterMeasure(const Game& game, std::string_view name);

// A bound as the file writes it: "25.50" for "Average" (hundredths), else
// the whole number.
std::string FilterValueText(const Measure* measure, int value);
// A bound as the file reads it (trimmed); nothing when it is no number the
// measure takes: digits, for "Average" also a point and up to two decimals.
std::optional<int> ParseFilterValue(const Measure* measure, std::string_view text);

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
