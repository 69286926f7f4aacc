/*
 * Turns filter ranges between text and numbers and tests combinations and past draws against them.
 * Text goes through FindFilterMeasure for the name and ParseFilterValue for the bounds, into a
 * FilterRange whose low and high are integers in units of the measure's last decimal, both
 * inclusive. ParseFilterText does this for a whole text and RangeFromTexts for one pair of typed
 * bounds; FilterFileText writes the form ParseFilterText reads. Passes and RunBackTest take a
 * range's value from the same FilterValue, so a ticket and a past draw are judged by one rule.
 * BinomialPValue then tells how unusual a count of passing draws is.
 */
#include "analyzer/core/filters.h"

#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <map>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/names.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

std::string_view Trim(std::string_view s) {
    return common::TrimControlAndSpace(s);
}

std::string NamesList(const Game& game) {
    std::string list;
    for (const std::string& name : FilterNames(game))
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

}  // namespace

// measure_ is dereferenced only for Kind::Table; "Shared with newest" has no header of its own in
// the table, so its name is the constant. Decimals follows the same split.
std::string FilterMeasure::Name() const {
    return kind_ == Kind::Table ? measure_->header : std::string(kSharedWithNewest);
}

int FilterMeasure::Decimals() const {
    return kind_ == Kind::Table ? measure_->decimals : 0;
}

// RunBackTest leaves out the oldest draw when this is true, so a new kind of measure that compares
// with an earlier draw would have to be counted here too.
bool FilterSet::UsesNewest() const {
    return std::any_of(ranges.begin(), ranges.end(),
                       [](const FilterRange& r) { return r.measure.IsSharedWithNewest(); });
}

std::vector<std::string> FilterNames(const Game& game) {
    std::vector<std::string> names;
    for (const Measure* m : MeasureTable::Of(game).CombinationMeasures())
        names.push_back(m->header);
    names.emplace_back(kSharedWithNewest);
    return names;
}

// Only the combination measures are searched, so a name that exists in the table but depends on
// drawing order or on the draw before gives nothing; ParseFilterText looks such names up again to
// explain the refusal.
std::optional<FilterMeasure> FindFilterMeasure(const Game& game, std::string_view name) {
    if (SameName(name, kSharedWithNewest)) return FilterMeasure::SharedWithNewest();
    for (const Measure* m : MeasureTable::Of(game).CombinationMeasures())
        if (SameName(m->header, name)) return FilterMeasure(*m);
    return std::nullopt;
}

// With decimals the value is taken as hundredths: 1205 becomes "12.05". The padding to two digits
// matters, since 1205 % 100 is 5 and would otherwise read back as 12.50.
std::string FilterValueText(const FilterMeasure& measure, int value) {
    if (measure.Decimals() == 0) return std::to_string(value);
    std::string fraction = std::to_string(value % 100);
    if (fraction.size() < 2) fraction = std::string("0").append(fraction);
    return std::to_string(value / 100) + "." + fraction;
}

// The inverse of FilterValueText: the digits are gathered into one integer scaled by the measure's
// decimals, without floating point. Signs are not digits, so "-5" and "+5" give nothing, as do
// ".5" and "12.".
std::optional<int> ParseFilterValue(const FilterMeasure& measure, std::string_view text) {
    text = Trim(text);
    const int decimals = measure.Decimals();
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Nine digits keep every value an int.
    if (whole.empty() || whole.size() > 9) return std::nullopt;
    // A fraction longer than the measure's decimals is refused rather than rounded, so the loop
    // below sees every character of it.
    if (point != std::string_view::npos &&
        (decimals == 0 || fraction.empty() || fraction.size() > static_cast<size_t>(decimals)))
        return std::nullopt;
    int value = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Missing fraction digits count as 0: with two decimals "12.5" goes 12, 125, 1250. The check
    // before each step keeps the result within nine digits, so "9999999.99" is the largest value
    // accepted with two decimals and "12345678" is refused at the second step.
    for (int d = 0; d < decimals; ++d) {
        const char c =
            static_cast<size_t>(d) < fraction.size() ? fraction[static_cast<size_t>(d)] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        if (value > 99'999'999) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string FilterLineText(const FilterRange& range) {
    return range.Name() + " = " + FilterValueText(range.measure, range.low) + ".." +
           FilterValueText(range.measure, range.high);
}

std::string FilterFileText(const FilterSet& set) {
    std::string text;
    for (const FilterRange& range : set.ranges)
        text += FilterLineText(range) + '\n';
    return text;
}

// Faulty lines add an error and are skipped while reading goes on, so the result may hold both
// errors and ranges. A return inside the lambda ends only the current line.
FilterFile ParseFilterText(std::string_view text, const Game& game) {
    FilterFile file;
    std::map<std::string, size_t> seen;  // name -> its line
    size_t lineNumber = 0;
    common::ForEachLine(common::SkipUtf8Bom(text), [&](std::string_view line) {
        // Counted before blank and "#" lines are skipped, so that messages give the line's place
        // in the text.
        ++lineNumber;
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') return;
        const std::string at = "Error - filter line " + std::to_string(lineNumber) + ": ";
        // Splits at the last "=", because the bounds never contain one while a name might.
        const size_t equals = trimmed.rfind('=');
        if (equals == std::string_view::npos) {
            file.errors.push_back(at + "\"" + std::string(trimmed) + "\" is not NAME = LOW..HIGH!");
            return;
        }
        const std::string name(Trim(trimmed.substr(0, equals)));
        const std::string_view bounds = Trim(trimmed.substr(equals + 1));
        const std::optional<FilterMeasure> found = FindFilterMeasure(game, name);
        if (!found) {
            const Measure* other = nullptr;
            // The name is no filter measure, but the full table may still know it; then the
            // message gives the reason instead of calling the name unknown.
            for (const Measure& m : MeasureTable::Of(game).All()) {
                if (SameName(m.header, name)) {
                    other = &m;
                    break;
                }
            }
            std::string why;
            if (other && other->usesBefore) {
                why = "\"Prev\" needs the draw before; a filter has \"" +
                      std::string(kSharedWithNewest) + "\"";
            } else if (other) {
                why = "\"" + other->header +
                      "\" depends on the order of drawing, which a ticket has not";
            } else {
                why = "no measure is named \"" + name + "\"";
            }
            file.errors.push_back(at + why + "; the filter measures are " + NamesList(game) + "!");
            return;
        }
        // The first ".." separates the bounds, and a single decimal point does not match it:
        // "1.5..2.5" splits into "1.5" and "2.5".
        const size_t dots = bounds.find("..");
        const std::optional<int> low = dots == std::string_view::npos
                                           ? std::nullopt
                                           : ParseFilterValue(*found, bounds.substr(0, dots));
        const std::optional<int> high = dots == std::string_view::npos
                                            ? std::nullopt
                                            : ParseFilterValue(*found, bounds.substr(dots + 2));
        if (!low || !high) {
            // "-5..10": a number, only one below every value of a measure.
            std::string_view negative;
            if (dots != std::string_view::npos) {
                for (const std::string_view bound :
                     {Trim(bounds.substr(0, dots)), Trim(bounds.substr(dots + 2))}) {
                    if (negative.empty() && bound.starts_with('-') &&
                        ParseFilterValue(*found, bound.substr(1)))
                        negative = bound;
                }
            }
            if (!negative.empty()) {
                file.errors.push_back(at + "\"" + std::string(negative) +
                                      "\" is below the smallest value of " + found->Name() + ", " +
                                      FilterValueText(*found, MeasureSpan(game, *found).low) + "!");
                return;
            }
            file.errors.push_back(
                at + "\"" + std::string(bounds) + "\" is no range LOW..HIGH of " +
                (found->Decimals() > 0 ? "numbers with up to two decimals" : "whole numbers") +
                "!");
            return;
        }
        if (*low > *high) {
            file.errors.push_back(at + "the low bound " + FilterValueText(*found, *low) +
                                  " is above the high bound " + FilterValueText(*found, *high) +
                                  "!");
            return;
        }
        // "sum" and "Sum" are one measure.
        const std::string measure = found->Name();
        // The key is the measure's own name, not the spelling in the line. Only accepted lines are
        // entered, so a faulty line does not make a later correct one for the same measure a
        // duplicate.
        if (const auto before = seen.find(measure); before != seen.end()) {
            file.errors.push_back(at + "\"" + measure + "\" is given twice (line " +
                                  std::to_string(before->second) + ")!");
            return;
        }
        seen.emplace(measure, lineNumber);
        file.set.ranges.push_back({*found, *low, *high});
    });
    return file;
}

// Gives nothing in two cases: both texts empty, which means no range and leaves *error untouched,
// or a faulty bound, which sets *error when error is not null. Callers who must tell the two apart
// should pass an error string that is empty beforehand.
std::optional<FilterRange> RangeFromTexts(const Game& game, const FilterMeasure& measure,
                                          std::string_view low, std::string_view high,
                                          std::string* error) {
    low = common::TrimControlAndSpace(low);
    high = common::TrimControlAndSpace(high);
    if (low.empty() && high.empty()) return std::nullopt;
    const ValueSpan span = MeasureSpan(game, measure);
    // One empty bound leaves that side open: with only "150" as the high text, the range runs from
    // the measure's least value to 150.
    const std::optional<int> from = low.empty() ? span.low : ParseFilterValue(measure, low);
    const std::optional<int> to = high.empty() ? span.high : ParseFilterValue(measure, high);
    const std::string kind =
        measure.Decimals() > 0 ? "a number with up to two decimals" : "a whole number";
    for (const auto& [text, value] : {std::pair(low, from), std::pair(high, to)}) {
        if (!value) {
            if (error) {
                // "-5" is a number, only one the measure never takes.
                *error = text.starts_with('-') && ParseFilterValue(measure, text.substr(1))
                             ? std::string("\"").append(text) + "\" is below the smallest value, " +
                                   FilterValueText(measure, span.low)
                             : std::string("\"").append(text) + "\" is not " + kind;
            }
            return std::nullopt;
        }
    }
    if (*from > *to) {
        if (error) {
            *error = "the low bound " + FilterValueText(measure, *from) +
                     " is above the high bound " + FilterValueText(measure, *to);
        }
        return std::nullopt;
    }
    return FilterRange{measure, *from, *to};
}

// For Kind::SharedWithNewest the table must hold a measure "Prev", as the result of Find is
// dereferenced unchecked. The newest numbers matter only to that kind.
int FilterValue(const MeasureTable& table, const FilterRange& range, DrawNumbers numbers,
                DrawNumbers newest) {
    switch (range.measure.GetKind()) {
        case FilterMeasure::Kind::Table:
            return table.Value(range.measure.TableMeasure(), numbers, {});
        case FilterMeasure::Kind::SharedWithNewest:
            // "Prev" of the numbers against the newest draw: the numbers
            // they share.
            return table.Value(*table.Find("Prev"), numbers, newest);
    }
    return 0;
}

// Ranges are joined by "and", and the first failing one ends the test. An empty set passes every
// combination.
bool Passes(const MeasureTable& table, const FilterSet& set, DrawNumbers numbers,
            DrawNumbers newest) {
    for (const FilterRange& range : set.ranges) {
        const int value = FilterValue(table, range, numbers, newest);
        if (value < range.low || value > range.high) return false;
    }
    return true;
}

// Unlike Passes, every range is evaluated for each draw, because the counts per range need to know
// how many ranges failed together.
std::optional<BackTest> RunBackTest(const DrawHistory& history, const FilterSet& set,
                                    const std::atomic<bool>* cancel) {
    const MeasureTable& table = history.Measures();
    const size_t ranges = set.ranges.size();
    BackTest test;
    test.fails.assign(ranges, 0);
    test.rejectedAlone.assign(ranges, 0);
    // The oldest draw has no draw before it: "Shared with newest" cannot
    // judge it.
    const int judged = history.DrawCount() - (set.UsesNewest() && history.DrawCount() > 0 ? 1 : 0);
    // Slots run from the newest draw to the oldest, so lowering the count by one drops the oldest:
    // of 100 draws, slots 0 to 98 are judged.
    test.draws = judged;
    std::vector<char> failed(ranges);
    for (int slot = 0; slot < judged; ++slot) {
        // The flag is read once every 4096 slots, starting with slot 0; a cancelled test gives
        // nothing rather than partial counts.
        if (cancel && (slot & 4095) == 0 && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        const DrawNumbers draw = history.Draws()[slot];
        // Each draw is compared with the one before it, which stands in for the newest draw as it
        // was known at that time.
        const DrawNumbers before = history.DrawBefore(slot);
        size_t failures = 0;
        for (size_t r = 0; r < ranges; ++r) {
            const FilterRange& range = set.ranges[r];
            const int value = FilterValue(table, range, draw, before);
            // Every entry is rewritten for each slot, so the vector needs no reset between draws.
            failed[r] = value < range.low || value > range.high;
            failures += failed[r] ? 1 : 0;
        }
        if (failures == 0) ++test.passing;
        for (size_t r = 0; r < ranges; ++r) {
            if (!failed[r]) continue;
            ++test.fails[r];
            // Counts the draws that this range alone keeps from passing. A draw failing ranges 0
            // and 1 raises both entries of fails but neither of rejectedAlone; one failing only
            // range 1 raises both counts for it.
            if (failures == 1) ++test.rejectedAlone[r];
        }
    }
    return test;
}

// Two-sided p-value: twice the smaller tail, each tail including passing itself. For 10 draws, p =
// 0.5 and 2 passing, the lower tail is 56/1024, giving about 0.109.
double BinomialPValue(int draws, int passing, double p) {
    if (draws <= 0) return 1.0;
    // At p of 0 or 1 only one outcome is possible, so the answer is 1 for that outcome and 0 for
    // any other.
    if (p <= 0.0) return passing == 0 ? 1.0 : 0.0;
    if (p >= 1.0) return passing == draws ? 1.0 : 0.0;
    const boost::math::binomial_distribution<double> law(draws, p);
    const double lower = boost::math::cdf(law, passing);
    // P(X >= passing) is the complement at passing - 1. For passing 0 that would be -1, outside
    // the distribution's domain, so the tail is set to 1 directly.
    const double upper =
        passing == 0 ? 1.0 : boost::math::cdf(boost::math::complement(law, passing - 1));
    // The tails overlap at passing, so the doubled value can exceed 1: for 2 draws, p = 0.5 and 1
    // passing, both tails are 0.75, and 1.5 is capped.
    return std::min(1.0, 2.0 * std::min(lower, upper));
}

}  // namespace analyzer
