#include "analyzer/core/chartdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analyzer/core/maingrid.h"
#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/runboard.h"
#include "analyzer/core/tables.h"
#include "analyzer/stats/distributions.h"
#include "analyzer/stats/numberstats.h"
#include "analyzer/stats/runstats.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

// Where a measure's values stand: a column of the main grid, "Table" or
// "Table 2".
enum class Source { Main, Table, Table2 };

struct MeasureColumn {
    std::string name;
    Source source;
    int col;
};

// The per-draw measure columns of the main grid: "Max-Min" to "Prev".
constexpr int kFirstMainMeasure = 8;
constexpr int kLastMainMeasure = 13;
constexpr int kAverageColumn = 9;

// Every column header of the three grids, read from the grids' own layouts.
struct Headers {
    TextGrid main = MakeMainGrid();
    TextGrid table{kTableColumns, 1, kTableDefaultColWidth};
    TextGrid table2{kTable2Columns, 1, kTableDefaultColWidth};
    Headers() {
        SetMainGridLayout(main);
        const DrawTable none;
        BuildNumberTable(none, main, table);
        BuildEvenTable(none, main, table2);
    }
};

const Headers& GridHeaders() {
    static const Headers headers;
    return headers;
}

// The measures of TimeMeasureNames, each with the column it is read from;
// and the "Table" and "Table 2" columns, where the thresholds are.
struct MeasureList {
    std::vector<MeasureColumn> time;
    std::vector<MeasureColumn> statistic;  // every "Table" and "Table 2" measure
    std::vector<std::string> timeNames;
    MeasureList() {
        const Headers& h = GridHeaders();
        const auto add = [&](Source source, const TextGrid& grid, int col) {
            const std::string name(grid.Cell(col, 0));
            if (source != Source::Main) statistic.push_back({name, source, col});
            for (const MeasureColumn& m : time)
                if (m.name == name) return;
            time.push_back({name, source, col});
            timeNames.push_back(name);
        };
        for (int c = kFirstMainMeasure; c <= kLastMainMeasure; ++c)
            add(Source::Main, h.main, c);
        for (int c = kFirstStatColumn; c <= kLastStatColumn; ++c)
            add(Source::Table, h.table, c);
        for (int c = kFirstFlagColumn; c <= kLastFlagColumn; ++c)
            add(Source::Table2, h.table2, c);
    }
};

const MeasureList& Measures() {
    static const MeasureList list;
    return list;
}

const MeasureColumn* FindTimeMeasure(std::string_view name) {
    for (const MeasureColumn& m : Measures().time)
        if (m.name == name) return &m;
    return nullptr;
}

// The exact distribution of a measure of DistributionMeasureNames.
const stats::Distribution* FindDistribution(std::string_view name) {
    const stats::SixOf52Distributions& d = stats::ExactDistributions();
    const std::vector<std::string>& names = DistributionMeasureNames();
    const stats::Distribution* const laws[] = {
        &d.sum,          &d.spread,       &d.oddCount,          &d.bandCount[0],
        &d.bandCount[1], &d.bandCount[2], &d.sharedWithPrevious};
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return laws[i];
    return nullptr;
}

// The text of a value with `decimals` decimals and the document's separator.
std::string Fixed(double value, int decimals, const std::string& separator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text;
}

// A p-value to three decimals, or in powers of ten when that reads 0.000.
std::string PValueText(double p, const std::string& separator) {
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
    if (!(raw > smallest)) return smallest;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    const double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    return nice * power;
}

// A count axis from 0 to the first step at or above top.
ChartAxis CountAxis(std::string title, double top) {
    ChartAxis axis{std::move(title), 0, 1, 1, 0};
    if (top > 0) {
        axis.tick = NiceStep(top, 5, 1);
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
    const size_t runs = kMaxLinePoints / 2 - 1;  // two points each, and both ends
    const size_t run = (count + runs - 1) / runs;
    put(0);
    for (size_t start = 0; start < count; start += run) {
        const auto first = y.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = y.begin() + static_cast<std::ptrdiff_t>(std::min(count, start + run));
        const auto [low, high] = std::minmax_element(first, last);
        put(static_cast<size_t>(std::min(low, high) - y.begin()));
        put(static_cast<size_t>(std::max(low, high) - y.begin()));
    }
    put(count - 1);
}

}  // namespace

const std::vector<std::string>& TimeMeasureNames() {
    return Measures().timeNames;
}

const std::vector<std::string>& DistributionMeasureNames() {
    // Read from the grids' headers, so that the names are the columns'.
    static const std::vector<std::string> names = [] {
        const Headers& h = GridHeaders();
        return std::vector<std::string>{
            std::string(h.main.Cell(12, 0)), std::string(h.main.Cell(8, 0)),
            std::string(h.main.Cell(10, 0)), std::string(h.table.Cell(6, 0)),
            std::string(h.table.Cell(7, 0)), std::string(h.table.Cell(8, 0)),
            std::string(h.main.Cell(13, 0)),
        };
    }();
    return names;
}

std::optional<ChartRequest> ParseChartRequest(std::string_view text) {
    if (text == "frequency") return ChartRequest{ChartKind::Frequency, {}, kDefaultMovingAverage};
    const auto named = [&](std::string_view prefix, ChartKind kind,
                           const std::vector<std::string>& names) -> std::optional<ChartRequest> {
        if (!text.starts_with(prefix)) return std::nullopt;
        const std::string_view name = text.substr(prefix.size());
        if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
        return ChartRequest{kind, std::string(name), kDefaultMovingAverage};
    };
    if (auto r = named("measure:", ChartKind::Measure, TimeMeasureNames())) return r;
    return named("distribution:", ChartKind::Distribution, DistributionMeasureNames());
}

std::string ChartRequestError(std::string_view text) {
    const auto list = [](const std::vector<std::string>& names) {
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "\"" : ", \"") + name + "\"";
        return joined;
    };
    std::string message = "unknown chart \"" + std::string(text) + "\"";
    if (text.starts_with("measure:")) {
        message += "; the measures are " + list(TimeMeasureNames());
    } else if (text.starts_with("distribution:")) {
        message +=
            "; the measures with an exact distribution are " + list(DistributionMeasureNames());
    } else {
        message += "; the charts are frequency, measure:NAME with NAME one of " +
                   list(TimeMeasureNames()) + ", and distribution:NAME with NAME one of " +
                   list(DistributionMeasureNames());
    }
    return message;
}

namespace {

int EvenFlag(int value) {
    return value % 2 == 0 ? 1 : 0;
}

// values[draws - 1 - slot] = value(draw, slot) for every draw: the oldest
// first. One loop per measure, with the measure's rule inlined into it.
template <typename Value>
std::vector<double> Collect(const DrawTable& table, Value value) {
    const int draws = table.DrawCount();
    std::vector<double> values(static_cast<size_t>(draws));
    double* out = values.data() + draws;
    for (int slot = 0; slot < draws; ++slot)
        *--out = value(table[slot].data(), slot);
    return values;
}

// The values of a measure column, oldest draw first: the numbers the grid
// writes there (NumberTableValues and EvenTableValues for "Table" and
// "Table 2", the main grid's measures for its own columns), one measure at
// a time so that a chart of one measure reads only what it needs.
std::vector<double> OldestFirst(const History& history, const MeasureColumn& m) {
    const DrawTable& table = history.Draws();
    using Draw6 = const uint8_t*;
    const auto low = [](Draw6 d) { return *std::min_element(d, d + kNumbersPerDraw); };
    const auto high = [](Draw6 d) { return *std::max_element(d, d + kNumbersPerDraw); };
    const auto sum = [](Draw6 d) { return CalcSum(d, kNumbersPerDraw); };
    const auto evenMinusOdd = [](Draw6 d) {
        return CountEven(d, kNumbersPerDraw) - CountOdd(d, kNumbersPerDraw);
    };
    const auto band = [&table](int b, bool sums) {
        const stats::Band range = stats::kBands[static_cast<size_t>(b)];
        return Collect(table, [range, sums](Draw6 d, int) {
            int value = 0;
            for (int i = 0; i < kNumbersPerDraw; ++i) {
                if (d[i] >= range.low && d[i] <= range.high) value += sums ? d[i] : 1;
            }
            return value;
        });
    };
    switch (m.source) {
        case Source::Main:
            switch (m.col) {
                case 8:
                    return Collect(table, [](Draw6 d, int) { return CalcMaxMin(d); });
                case kAverageColumn:
                    return Collect(table,
                                   [](Draw6 d, int) { return AverageHundredths(d) / 100.0; });
                case 10:
                    return Collect(table,
                                   [](Draw6 d, int) { return CountOdd(d, kNumbersPerDraw); });
                case 11:
                    return Collect(table,
                                   [](Draw6 d, int) { return CountEven(d, kNumbersPerDraw); });
                case 12:
                    return Collect(table, [&](Draw6 d, int) { return sum(d); });
                default:
                    return Collect(table, [&](Draw6, int slot) { return CalcPrev(table, slot); });
            }
        case Source::Table:
            switch (m.col - kFirstStatColumn) {
                case 0:
                    return Collect(table, [](Draw6 d, int) { return d[0]; });
                case 1:
                    return Collect(table, [](Draw6 d, int) { return d[kNumbersPerDraw - 1]; });
                case 2:
                    return Collect(table, [&](Draw6 d, int) { return low(d); });
                case 3:
                    return Collect(table, [&](Draw6 d, int) { return high(d); });
                case 4:
                case 5:
                case 6:
                    return band(m.col - kFirstStatColumn - 4, false);
                case 7:
                case 8:
                case 9:
                    return band(m.col - kFirstStatColumn - 7, true);
                case 10:
                    return Collect(table,
                                   [&](Draw6 d, int) { return evenMinusOdd(d) > 0 ? 1 : 0; });
                case 11:
                    return Collect(table,
                                   [&](Draw6 d, int) { return evenMinusOdd(d) < 0 ? 1 : 0; });
                case 12:
                    return Collect(table,
                                   [&](Draw6 d, int) { return evenMinusOdd(d) == 0 ? 1 : 0; });
                default:
                    return Collect(table, [&](Draw6 d, int) { return sum(d); });
            }
        case Source::Table2:
            switch (m.col - kFirstFlagColumn) {
                case 0:
                    return Collect(table, [](Draw6 d, int) { return EvenFlag(d[0]); });
                case 1:
                    return Collect(table,
                                   [](Draw6 d, int) { return EvenFlag(d[kNumbersPerDraw - 1]); });
                case 2:
                    return Collect(table, [&](Draw6 d, int) { return EvenFlag(sum(d)); });
                case 3:
                    return Collect(table, [&](Draw6 d, int) { return EvenFlag(low(d)); });
                default:
                    return Collect(table, [&](Draw6 d, int) { return EvenFlag(high(d)); });
            }
    }
    return {};
}

}  // namespace

std::vector<double> MeasureValues(const History& history, const std::string& measure) {
    const MeasureColumn* m = FindTimeMeasure(measure);
    if (!m) return {};
    std::vector<double> values = OldestFirst(history, *m);
    std::reverse(values.begin(), values.end());
    return values;
}

ChartModel BuildFrequencyChart(const History& history) {
    const std::vector<stats::DrawRecord> records = DrawRecords(history);
    const stats::NumberStatistics s =
        stats::ComputeNumberStatistics(records, stats::kDefaultRecentCount);
    const double expected = s.draws * static_cast<double>(stats::kNumbersPerDraw) /
                            static_cast<double>(stats::kHighestNumber);
    const double sigma = s.hitsStandardDeviation;
    const std::string& sep = history.DecimalSeparator();

    ChartModel chart;
    chart.title = "Number frequency in " + std::to_string(s.draws) +
                  " draws: fair draws give each number " + Fixed(expected, 2, sep) +
                  " \u00b1 2\u03c3 (\u03c3 = " + Fixed(sigma, 2, sep) + ")";
    // Ticks at 1, 4, ..., 52: every third number, both ends labelled.
    chart.x = {"Number", 0.5, stats::kHighestNumber + 0.5, 3, 1};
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
    chart.y = CountAxis("Hits", std::max<double>(most, expected + 2 * sigma));
    // The band over the bars, translucent: a bar that leaves it shows.
    chart.series.push_back(std::move(bars));
    chart.series.push_back(std::move(band));
    chart.series.push_back(line);
    return chart;
}

ChartModel BuildMeasureChart(const History& history, const std::string& measure, int movingAverage,
                             const std::vector<std::string>& tableThresholds) {
    const MeasureColumn* column = FindTimeMeasure(measure);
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
    ChartSeries average{
        ChartSeries::Kind::Line, "Moving average of " + std::to_string(window), {}, {}, {}};
    ThinLine(means, window, average);

    // The threshold of the "State" window that counts runs of this measure.
    std::optional<double> threshold;
    std::string thresholdText;
    for (const MeasureColumn& m : Measures().statistic) {
        if (m.name != measure) continue;
        if (m.source == Source::Table) {
            const size_t k = static_cast<size_t>(m.col - kFirstStatColumn);
            thresholdText = k < tableThresholds.size() ? tableThresholds[k] : "1";
        } else {
            thresholdText = kEvenFlagThreshold;
        }
        threshold = stats::ReadThreshold(thresholdText);
        break;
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
    const bool whole = !column || column->source != Source::Main || column->col != kAverageColumn;
    chart.y = {measure, low - pad, high + pad, 1, 0};
    chart.y.tick = NiceStep(chart.y.max - chart.y.min, 5, whole ? 1 : 0.01);

    chart.title = measure + " over " + std::to_string(n) + " draws, moving average of " +
                  std::to_string(window);
    ChartSeries line{ChartSeries::Kind::Line, measure, {}, {}, {}};
    ThinLine(values, 1, line);
    chart.series.reserve(3);
    chart.series.push_back(std::move(line));
    chart.series.push_back(std::move(average));
    if (threshold) {
        chart.title += ", threshold " + std::string(common::TrimControlAndSpace(thresholdText));
        chart.series.push_back({ChartSeries::Kind::Line,
                                "Threshold",
                                {chart.x.min, chart.x.max},
                                {*threshold, *threshold},
                                {}});
    }
    return chart;
}

ChartModel BuildDistributionChart(const History& history, const std::string& measure) {
    const stats::Distribution* law = FindDistribution(measure);
    ChartModel chart;
    if (!law) return chart;
    const std::vector<double> all = OldestFirst(history, *FindTimeMeasure(measure));
    // The oldest draw has no draw before it: its "Prev" tells nothing.
    const bool shared = law == &stats::ExactDistributions().sharedWithPrevious;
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
    double top = 0;
    for (int i = first; i <= last; ++i) {
        const int value = law->firstValue + i;
        const double count = observed.counts[static_cast<size_t>(i)];
        const double expected = n * law->Probability(value);
        bars.x.push_back(value);
        bars.y.push_back(count);
        fair.x.push_back(value);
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
    chart.x = {measure, law->firstValue + first - 0.5, law->firstValue + last + 0.5, 1, 0};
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
constexpr const char* kKindNames[] = {"frequency", "measure", "distribution"};
}  // namespace

std::optional<int> ParseMovingAverage(std::string_view text) {
    return ParseRecentCount(text);
}

ChartSettings ReadChartSettings(const std::filesystem::path& path) {
    ChartSettings settings;
    const auto lines = common::ReadTextLines(path, 64);
    if (!lines) return settings;
    bool inSection = false;
    for (const std::string& raw : *lines) {
        const std::string_view line = common::TrimControlAndSpace(raw);
        if (line.starts_with('[')) inSection = line == kSection;
        if (!inSection) continue;
        if (line.starts_with(kKindKey)) {
            const std::string_view kind = line.substr(kKindKey.size());
            for (int k = 0; k < 3; ++k)
                if (kind == kKindNames[k]) settings.kind = static_cast<ChartKind>(k);
        } else if (line.starts_with(kMeasureKey)) {
            const std::string name(line.substr(kMeasureKey.size()));
            if (FindTimeMeasure(name)) settings.timeMeasure = name;
        } else if (line.starts_with(kDistributionKey)) {
            const std::string name(line.substr(kDistributionKey.size()));
            if (FindDistribution(name)) settings.distributionMeasure = name;
        } else if (line.starts_with(kAverageKey)) {
            if (const auto n = ParseMovingAverage(line.substr(kAverageKey.size())))
                settings.movingAverage = *n;
        }
    }
    return settings;
}

bool SaveChartSettings(const std::filesystem::path& path, const ChartSettings& settings,
                       std::string* error) {
    const std::string text =
        std::string(kSection) + "\n" + std::string(kKindKey) +
        kKindNames[static_cast<int>(settings.kind)] + "\n" + std::string(kMeasureKey) +
        settings.timeMeasure + "\n" + std::string(kDistributionKey) + settings.distributionMeasure +
        "\n" + std::string(kAverageKey) + std::to_string(settings.movingAverage) + "\n";
    return common::SaveFileAtomically(path, text, error);
}

}  // namespace analyzer
