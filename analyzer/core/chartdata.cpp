#include "analyzer/core/chartdata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "analyzer/core/measures.h"
#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/runboard.h"
#include "analyzer/stats/distributions.h"
#include "analyzer/stats/numberstats.h"
#include "analyzer/stats/runstats.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

// The measures a chart over time can show, by name: the main grid's, then
// those of "Table" and "Table 2" not already listed ("Sum" stands in both
// the main grid and "Table").
std::vector<const Measure*> TimeMeasures(const MeasureTable& table) {
    std::vector<const Measure*> list;
    for (const GridKind grid : {GridKind::Main, GridKind::Table, GridKind::Table2}) {
        // Measures are compared by address, so one that stands in two grids is listed once, at its
        // first place.
        for (const Measure* m : table.OfGrid(grid))
            if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
    }
    return list;
}

std::vector<std::string> Names(const std::vector<const Measure*>& measures) {
    std::vector<std::string> names;
    for (const Measure* m : measures)
        names.push_back(m->header);
    return names;
}

// The text of a value with `decimals` decimals and the document's separator.
std::string Fixed(double value, int decimals, const std::string& separator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    // With no decimals there is no point and the text stays as it is. The separator may have any
    // length, since it is spliced in rather than assigned to one character.
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text;
}

// A p-value to three decimals, or in powers of ten when that reads 0.000.
std::string PValueText(double p, const std::string& separator) {
    // 0.0005 is where three decimals stop reading 0.000. A p of 0.0123 gives "0.012", while
    // 0.00004 gives "4.0e-05".
    if (p >= 0.0005) return Fixed(p, 3, separator);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1e", p);
    std::string text(buffer);
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text;
}

// A round step for about `parts` intervals over span: 1, 2 or 5 times a
// power of ten, at least 1 for counts.
double NiceStep(double span, int parts, double smallest) {
    const double raw = span / parts;
    // The negated test also catches a span that is not a number, and with a positive smallest it
    // keeps zero and negative values away from the logarithm.
    if (!(raw > smallest)) return smallest;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    // Rounds the leading factor up, so there are never more than about `parts` intervals. A span
    // of 437 in 5 parts gives raw 87.4, power 10 and factor 8.74, which becomes 10: a step of 100.
    const double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    return nice * power;
}

// A count axis from 0 to the first step at or above top.
ChartAxis CountAxis(std::string title, double top) {
    // With nothing to count the axis still runs from 0 to 1, so its span is never zero.
    ChartAxis axis{std::move(title), 0, 1, 1, 0};
    if (top > 0) {
        axis.tick = NiceStep(top, 5, 1);
        // A top of 12 gives a raw step of 2.4, hence a tick of 5 and an axis up to 15.
        axis.max = std::ceil(top / axis.tick) * axis.tick;
    }
    return axis;
}

// The points (firstX + i, y[i]) of a line into out: all of them up to
// kMaxLinePoints; beyond, the first and the last point and the lowest and
// the highest value of each run of consecutive points, in their order, at
// most kMaxLinePoints in all. A chart is a few hundred to a few thousand
// pixels wide, so it looks the same (every spike stays), and drawing it
// stays quick for any history.
void ThinLine(const std::vector<double>& y, int firstX, ChartSeries& out) {
    const size_t count = y.size();
    const auto put = [&](size_t i) {
        // x must rise strictly. This drops a point that was put before, as when a run's lowest
        // value is also the first point of the line, or when a run holds a single value.
        if (!out.x.empty() && out.x.back() >= static_cast<double>(firstX) + static_cast<double>(i))
            return;  // already there
        out.x.push_back(static_cast<double>(firstX) + static_cast<double>(i));
        out.y.push_back(y[i]);
    };
    out.x.reserve(std::min(count, kMaxLinePoints));
    out.y.reserve(std::min(count, kMaxLinePoints));
    if (count <= kMaxLinePoints) {
        for (size_t i = 0; i < count; ++i)
            put(i);
        return;
    }
    // Two points for each run plus both ends make 2 * (kMaxLinePoints / 2 - 1) + 2, which cannot
    // exceed the limit.
    const size_t runs = kMaxLinePoints / 2 - 1;  // two points each, and both ends
    // Rounded up, so that the runs cover every point. Were the limit 10, there would be 4 runs; 11
    // points then give a run length of 3, and the runs start at 0, 3, 6 and 9, the last one
    // shorter.
    const size_t run = (count + runs - 1) / runs;
    put(0);
    for (size_t start = 0; start < count; start += run) {
        const auto first = y.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = y.begin() + static_cast<std::ptrdiff_t>(std::min(count, start + run));
        const auto [low, high] = std::minmax_element(first, last);
        // Low and high are iterators, so their minimum is the earlier position, not the smaller
        // value. Putting the earlier one first keeps x rising; in the other order the check in put
        // would drop a point.
        put(static_cast<size_t>(std::min(low, high) - y.begin()));
        put(static_cast<size_t>(std::max(low, high) - y.begin()));
    }
    put(count - 1);
}

}  // namespace

namespace {

// The names of a game, made once per game for the whole run (games are the
// registry's, one object each: the object is the key).
template <typename Make>
const std::vector<std::string>& NamesOfGame(const Game& game, Make make) {
    static std::mutex lock;
    static std::map<const Game*, std::vector<std::string>> names;
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = names.find(&game);
    if (found != names.end()) return found->second;
    return names.emplace(&game, make(MeasureTable::Of(game))).first->second;
}

}  // namespace

const std::vector<std::string>& TimeMeasureNames(const Game& game) {
    static const auto make = [](const MeasureTable& table) { return Names(TimeMeasures(table)); };
    return NamesOfGame<decltype(make)>(game, make);
}

const std::vector<std::string>& DistributionMeasureNames(const Game& game) {
    static const auto make = [](const MeasureTable& table) {
        return Names(table.DistributionMeasures());
    };
    return NamesOfGame<decltype(make)>(game, make);
}

std::optional<ChartRequest> ParseChartRequest(std::string_view text, const Game& game) {
    if (text == "frequency") return ChartRequest{ChartKind::Frequency, {}, kDefaultMovingAverage};
    const auto named = [&](std::string_view prefix, ChartKind kind,
                           const std::vector<std::string>& names) -> std::optional<ChartRequest> {
        // Prefix and name must match exactly, including case. An unknown name after "measure:"
        // fails here, and then fails the "distribution:" prefix as well, so the whole request
        // comes back empty.
        if (!text.starts_with(prefix)) return std::nullopt;
        const std::string_view name = text.substr(prefix.size());
        if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
        return ChartRequest{kind, std::string(name), kDefaultMovingAverage};
    };
    if (auto r = named("measure:", ChartKind::Measure, TimeMeasureNames(game))) return r;
    return named("distribution:", ChartKind::Distribution, DistributionMeasureNames(game));
}

std::string ChartRequestError(std::string_view text, const Game& game) {
    const auto list = [](const std::vector<std::string>& names) {
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "\"" : ", \"") + name + "\"";
        return joined;
    };
    std::string message = "unknown chart \"" + std::string(text) + "\"";
    if (text.starts_with("measure:")) {
        message += "; the measures are " + list(TimeMeasureNames(game));
    } else if (text.starts_with("distribution:")) {
        message +=
            "; the measures with an exact distribution are " + list(DistributionMeasureNames(game));
    } else {
        message += "; the charts are frequency, measure:NAME with NAME one of " +
                   list(TimeMeasureNames(game)) + ", and distribution:NAME with NAME one of " +
                   list(DistributionMeasureNames(game));
    }
    return message;
}

namespace {

// The values of a measure, the oldest draw first, as the grids write them
// ("Average" in units, not hundredths).
std::vector<double> OldestFirst(const History& history, const Measure& m) {
    std::vector<int> column;
    history.Measures().Column(m, history.Draws(), column);
    // Two decimals mark a measure stored as whole hundredths: 2350 becomes 23.5. Other measures
    // pass unscaled.
    const double scale = m.decimals == 2 ? 100.0 : 1.0;
    std::vector<double> values(column.size());
    // The column starts with the newest draw, so entry 0 goes to the end.
    for (size_t i = 0; i < column.size(); ++i)
        values[column.size() - 1 - i] = column[i] / scale;
    return values;
}

const Measure* FindTimeMeasure(const History& history, std::string_view name) {
    const std::vector<std::string>& names = TimeMeasureNames(history.GameOf());
    // The name must be on the chart list before the wider lookup runs. A null result means the
    // name cannot be charted over time, and callers have to test for it.
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    return history.Measures().Find(name);
}

}  // namespace

std::vector<double> MeasureValues(const History& history, const std::string& measure) {
    const Measure* m = FindTimeMeasure(history, measure);
    // An unknown measure gives an empty list, the same as a history without draws.
    if (!m) return {};
    std::vector<double> values = OldestFirst(history, *m);
    // Turns the values back to slot order, so that index 0 is the newest draw.
    std::reverse(values.begin(), values.end());
    return values;
}

ChartModel BuildFrequencyChart(const History& history) {
    const std::vector<stats::DrawRecord> records = DrawRecords(history);
    const Game& game = history.GameOf();
    const stats::NumberStatistics s =
        stats::ComputeNumberStatistics(records, stats::kDefaultRecentCount, game);
    const double expected =
        s.draws * static_cast<double>(game.drawn) / static_cast<double>(game.highest);
    const double sigma = s.hitsStandardDeviation;
    const std::string& sep = history.DecimalSeparator();

    ChartModel chart;
    chart.title = "Number frequency in " + std::to_string(s.draws) +
                  " draws: fair draws give each number " + Fixed(expected, 2, sep) +
                  " \u00b1 2\u03c3 (\u03c3 = " + Fixed(sigma, 2, sep) + ")";
    // Ticks from 1 at about 17 numbers (1, 4, ..., 52: every third number of
    // 52, both ends labelled).
    chart.x = {"Number", 0.5, game.highest + 0.5, std::max(1.0, std::round(game.highest / 17.0)),
               1};
    const double left = chart.x.min;
    const double right = chart.x.max;

    ChartSeries band{ChartSeries::Kind::Band, "Expected \u00b1 2\u03c3", {left, right}, {}, {}};
    band.y.assign(2, std::max(0.0, expected - 2 * sigma));
    band.upper.assign(2, expected + 2 * sigma);
    ChartSeries bars{ChartSeries::Kind::Bars, "Hits", {}, {}, {}};
    int most = 0;
    for (const stats::NumberRow& row : s.rows) {
        bars.x.push_back(row.number);
        bars.y.push_back(row.hits);
        most = std::max(most, row.hits);
    }
    const ChartSeries line{
        ChartSeries::Kind::Line, "Expected", {left, right}, {expected, expected}, {}};
    double top = std::max<double>(most, expected + 2 * sigma);
    std::vector<ChartSeries> bonusSeries;
    if (game.HasBonus()) {
        // The second pool, a block of its own right of the main numbers,
        // one place apart: bonus number b stands at n + 1 + b, labelled
        // "Bb", with its own expected count and band.
        const Game& pool = common::BonusPool(game);
        const stats::NumberStatistics b =
            stats::ComputeNumberStatistics(BonusRecords(history), stats::kDefaultRecentCount, pool);
        const double bonusExpected =
            b.draws * static_cast<double>(pool.drawn) / static_cast<double>(pool.highest);
        const double bonusSigma = b.hitsStandardDeviation;
        const double offset = game.highest + 1;
        const double bonusLeft = offset + 0.5;
        const double bonusRight = offset + pool.highest + 0.5;
        chart.title += "; each bonus number " + Fixed(bonusExpected, 2, sep) +
                       " \u00b1 2\u03c3 (\u03c3 = " + Fixed(bonusSigma, 2, sep) + ")";
        for (const stats::NumberRow& row : b.rows) {
            bars.x.push_back(offset + row.number);
            bars.y.push_back(row.hits);
            top = std::max<double>(top, row.hits);
        }
        top = std::max(top, bonusExpected + 2 * bonusSigma);
        ChartSeries bonusBand{ChartSeries::Kind::Band,
                              "Bonus expected \u00b1 2\u03c3",
                              {bonusLeft, bonusRight},
                              {},
                              {}};
        bonusBand.y.assign(2, std::max(0.0, bonusExpected - 2 * bonusSigma));
        bonusBand.upper.assign(2, bonusExpected + 2 * bonusSigma);
        bonusSeries.push_back(std::move(bonusBand));
        bonusSeries.push_back({ChartSeries::Kind::Line,
                               "Bonus expected",
                               {bonusLeft, bonusRight},
                               {bonusExpected, bonusExpected},
                               {}});
        // Labels where the ticks of the main numbers were, then the bonus
        // numbers' at the same step.
        const int step = static_cast<int>(chart.x.tick);
        for (int x = 1; x <= game.highest; x += step)
            chart.xLabels.emplace_back(x, std::to_string(x));
        for (int x = 1; x <= pool.highest; x += std::max(1, step / 2))
            chart.xLabels.emplace_back(offset + x, std::string("B").append(std::to_string(x)));
        chart.x.title = "Number, then bonus number";
        chart.x.max = bonusRight;
    }
    chart.y = CountAxis("Hits", top);
    // The band over the bars, translucent: a bar that leaves it shows.
    chart.series.push_back(std::move(bars));
    chart.series.push_back(std::move(band));
    chart.series.push_back(line);
    for (ChartSeries& extra : bonusSeries)
        chart.series.push_back(std::move(extra));
    return chart;
}

ChartModel BuildMeasureChart(const History& history, const std::string& measure, int movingAverage,
                             const std::vector<std::string>& tableThresholds) {
    const Measure* column = FindTimeMeasure(history, measure);
    std::vector<double> values;  // the oldest draw first: the oldest on the left
    if (column) values = OldestFirst(history, *column);
    const int n = static_cast<int>(values.size());
    const int window = std::max(1, movingAverage);

    ChartModel chart;
    chart.x = {"Draws, oldest on the left", 1, std::max(2.0, static_cast<double>(n)), 1, 0};
    chart.x.tick = NiceStep(chart.x.max - chart.x.min, 5, 1);

    // The mean of the newest `window` values up to each draw, kept as a
    // running sum of integers and hundredths.
    std::vector<double> means;
    if (n >= window) means.reserve(static_cast<size_t>(n - window + 1));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += values[static_cast<size_t>(i)];
        if (i >= window) sum -= values[static_cast<size_t>(i - window)];
        if (i >= window - 1) means.push_back(sum / window);
    }
    // A window longer than the history has no point: the chart says so
    // rather than name a line it does not draw.
    std::string windowText = std::to_string(window);
    if (window > n) windowText += " (not drawn: more than the " + std::to_string(n) + " draws)";
    ChartSeries average{ChartSeries::Kind::Line, "Moving average of " + windowText, {}, {}, {}};
    ThinLine(means, window, average);

    // The threshold of the "State" window that counts runs of this measure:
    // the "Table" measures' from the thresholds given, the flags' the
    // "State 2" start.
    // A threshold the user never set gives way to the history's median (see
    // UsefulThreshold), named so in the title and the legend.
    std::optional<double> threshold;
    std::string thresholdLabel;
    if (column && column->HasState()) {
        std::string given(column->stateDefault);
        if (column->stateLine >= 0 &&
            static_cast<size_t>(column->stateLine) < tableThresholds.size())
            given = tableThresholds[static_cast<size_t>(column->stateLine)];
        const UsedThreshold used = UsefulThreshold(history, *column, given);
        threshold = stats::ReadThreshold(used.text);
        thresholdLabel = used.label;
    }

    double low = 0;
    double high = 0;
    if (n > 0) {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        low = *lo;
        high = *hi;
    }
    if (threshold) {
        low = n > 0 ? std::min(low, *threshold) : *threshold;
        high = n > 0 ? std::max(high, *threshold) : *threshold;
    }
    const double pad = high > low ? (high - low) * 0.05 : 1;
    // Every measure is whole but the average, written with two decimals.
    const bool whole = !column || column->decimals == 0;
    chart.y = {measure, low - pad, high + pad, 1, 0};
    chart.y.tick = NiceStep(chart.y.max - chart.y.min, 5, whole ? 1 : 0.01);

    chart.title =
        measure + " over " + std::to_string(n) + " draws, moving average of " + windowText;
    ChartSeries line{ChartSeries::Kind::Line, measure, {}, {}, {}};
    ThinLine(values, 1, line);
    chart.series.reserve(3);
    chart.series.push_back(std::move(line));
    chart.series.push_back(std::move(average));
    if (threshold) {
        const std::string label(common::TrimControlAndSpace(thresholdLabel));
        chart.title += ", threshold " + label;
        chart.series.push_back({ChartSeries::Kind::Line,
                                "Threshold",
                                {chart.x.min, chart.x.max},
                                {*threshold, *threshold},
                                {}});
    }
    return chart;
}

ChartModel BuildDistributionChart(const History& history, const std::string& measure) {
    const Measure* m = FindTimeMeasure(history, measure);
    const stats::Distribution* law = m ? history.Measures().Distribution(*m) : nullptr;
    ChartModel chart;
    // A game of more draws than 2^64 has no exact distribution: the chart
    // says so and is empty.
    chart.title = common::ExactCountError(history.GameOf());
    if (!law) return chart;
    const std::vector<double> all = OldestFirst(history, *m);
    // The oldest draw has no draw before it: its "Prev" tells nothing.
    const bool shared = m->usesBefore;
    const size_t skipped = shared && !all.empty() ? 1 : 0;
    std::vector<int> values(all.size() - skipped);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(all[i + skipped]);

    const stats::ObservedCounts observed = stats::CountObserved(*law, values);
    const stats::ChiSquareResult fit = stats::ChiSquareTest(*law, values);
    const int n = observed.observations;

    // The values shown: every value observed, and those fair draws give at
    // least a thousandth of the most likely value's count (the rest of the
    // tails would be invisible); every value when nothing was observed.
    const int valueCount = static_cast<int>(law->ways.size());
    const uint64_t peak = *std::max_element(law->ways.begin(), law->ways.end());
    int first = valueCount;
    int last = -1;
    for (int i = 0; i < valueCount; ++i) {
        const bool visible = observed.counts[static_cast<size_t>(i)] > 0 ||
                             law->ways[static_cast<size_t>(i)] * 1000 >= peak;
        if (visible && n > 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (last < 0) {
        first = 0;
        last = valueCount - 1;
    }

    ChartSeries bars{ChartSeries::Kind::Bars, "Observed", {}, {}, {}};
    ChartSeries fair{ChartSeries::Kind::Line, "Fair draws", {}, {}, {}};
    const int bin = (last - first + kMaxBars) / kMaxBars;  // ceil(values / kMaxBars)
    bars.width = bin;
    double top = 0;
    for (int start = first; start <= last; start += bin) {
        double count = 0;
        double expected = 0;
        for (int i = start; i < start + bin && i <= last; ++i) {
            count += observed.counts[static_cast<size_t>(i)];
            expected += n * law->Probability(law->firstValue + i);
        }
        const int value = law->firstValue + start;
        bars.x.push_back(value);
        bars.y.push_back(count);
        fair.x.push_back(value + (bin - 1) / 2.0);  // the middle of the bin
        fair.y.push_back(expected);
        top = std::max({top, count, expected});
    }

    const std::string& sep = history.DecimalSeparator();
    chart.title = measure + ": observed in " + std::to_string(n) + " draws against fair draws";
    if (fit.pValue) {
        chart.title += ", chi-square " + Fixed(fit.statistic, 2, sep) + ", df " +
                       std::to_string(fit.degreesOfFreedom) +
                       ", p = " + PValueText(*fit.pValue, sep);
    } else {
        chart.title += " (too few draws for a chi-square test)";
    }
    if (observed.impossible > 0) {
        chart.title +=
            "; " + std::to_string(observed.impossible) + " values fair draws cannot give left out";
    }
    if (bin > 1) chart.title += "; bars of " + std::to_string(bin) + " values";
    const int end = first + static_cast<int>(bars.x.size()) * bin - 1;  // the last bin's end
    chart.x = {measure, law->firstValue + first - 0.5, law->firstValue + end + 0.5, 1, 0};
    chart.x.tick = NiceStep(chart.x.max - chart.x.min, 10, 1);
    chart.y = CountAxis("Draws", top);
    chart.series.push_back(std::move(bars));
    chart.series.push_back(std::move(fair));
    return chart;
}

ChartModel BuildChart(const History& history, const ChartRequest& request,
                      const std::vector<std::string>& tableThresholds) {
    switch (request.kind) {
        case ChartKind::Measure:
            return BuildMeasureChart(history, request.measure, request.movingAverage,
                                     tableThresholds);
        case ChartKind::Distribution:
            return BuildDistributionChart(history, request.measure);
        case ChartKind::Frequency:
            // Leaves the switch for the return below, so a kind without a case of its own also
            // gets the frequency chart.
            break;
    }
    return BuildFrequencyChart(history);
}

// --- The settings file -------------------------------------------------------------

namespace {
constexpr std::string_view kSection = "[Charts]";
constexpr std::string_view kKindKey = "Kind=";
constexpr std::string_view kMeasureKey = "Measure=";
constexpr std::string_view kDistributionKey = "Distribution=";
constexpr std::string_view kAverageKey = "MovingAverage=";
// Indexed by the value of ChartKind when saving, and turned back into it by position when reading.
// The order must therefore follow the enum, or saved files would select another chart.
constexpr const char* kKindNames[] = {"frequency", "measure", "distribution"};
}  // namespace

std::string ChartsSettingsFileName(const Game& game) {
    return GameFileName(game, "charts_dravix", ".ini");
}

std::optional<int> ParseMovingAverage(std::string_view text) {
    // Accepts the same counts as the recent-draws setting, for typed text and for the settings
    // file alike.
    return ParseRecentCount(text);
}

std::string MovingAverageRefusal(std::string_view text, int inUse) {
    return CountRefusal(text,
                        "The chart keeps the moving average of " + std::to_string(inUse) + ".");
}

ChartSettings ReadChartSettings(const std::filesystem::path& path, const Game& game) {
    ChartSettings settings;
    const auto lines = common::ReadTextLines(path, 64);
    // A file that cannot be read leaves every setting at its default, with no error reported.
    if (!lines) return settings;
    bool inSection = false;
    for (const std::string& raw : *lines) {
        const std::string_view line = common::TrimControlAndSpace(raw);
        // Any line that opens a bracket ends the section unless it is the charts header itself.
        // Keys before the header or under another one are ignored.
        if (line.starts_with('[')) inSection = line == kSection;
        if (!inSection) continue;
        if (line.starts_with(kKindKey)) {
            const std::string_view kind = line.substr(kKindKey.size());
            for (int k = 0; k < 3; ++k)
                if (kind == kKindNames[k]) settings.kind = static_cast<ChartKind>(k);
        } else if (line.starts_with(kMeasureKey)) {
            const std::string name(line.substr(kMeasureKey.size()));
            const std::vector<std::string>& names = TimeMeasureNames(game);
            // The list is that of the game passed in, so a name this game does not have leaves the
            // default in place.
            if (std::find(names.begin(), names.end(), name) != names.end())
                settings.timeMeasure = name;
        } else if (line.starts_with(kDistributionKey)) {
            const std::string name(line.substr(kDistributionKey.size()));
            const std::vector<std::string>& names = DistributionMeasureNames(game);
            if (std::find(names.begin(), names.end(), name) != names.end())
                settings.distributionMeasure = name;
        } else if (line.starts_with(kAverageKey)) {
            if (const auto n = ParseMovingAverage(line.substr(kAverageKey.size())))
                settings.movingAverage = *n;
        }
    }
    return settings;
}

bool SaveChartSettings(const std::filesystem::path& path, const ChartSettings& settings,
                       std::string* error) {
    // Writes the header first, because ReadChartSettings skips keys outside the section. Both
    // functions use the same key constants, which keeps the two in step when a key changes.
    const std::string text =
        std::string(kSection) + "\n" + std::string(kKindKey) +
        kKindNames[static_cast<int>(settings.kind)] + "\n" + std::string(kMeasureKey) +
        settings.timeMeasure + "\n" + std::string(kDistributionKey) + settings.distributionMeasure +
        "\n" + std::string(kAverageKey) + std::to_string(settings.movingAverage) + "\n";
    return common::SaveFileAtomically(path, text, error);
}

}  // namespace analyzer
