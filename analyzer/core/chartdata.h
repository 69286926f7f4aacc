// The "Charts" window as data: what each chart shows of the document, as
// plain series, axes and a title, so that the window and `dravix --chart`
// draw the very same chart, and a test reads it without a display.
//
// Three kinds, for the document's game (k of n):
//   - number frequency: the hits of every number 1..n as bars, the count
//     fair draws give each number (draws x k/n) as a line, and a band of
//     two binomial standard deviations around it;
//   - a measure over time: one per-draw measure of the main grid, "Table" or
//     "Table 2" (named by its column header), the oldest draw on the left,
//     with its moving average and the "State" ("State 2") threshold of that
//     measure as a horizontal line where it has one;
//   - observed against expected: the histogram of a measure's values in the
//     history beside the counts its exact distribution under fair draws
//     gives the same number of draws, with Pearson's chi-square test in the
//     title.
//
//     const ChartModel chart = BuildChart(history, *ParseChartRequest("distribution:Sum"), {});
//     chart.title;  // "Sum: observed against fair draws, chi-square 9.81, df 14, p = 0.776"
//
// Every chart is built from the document as it is now; a reload needs a new
// build. The exact distributions are the statistics library's, computed
// once per program run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyzer/core/history.h"

namespace analyzer {

// --- The chart as data ------------------------------------------------------------

struct ChartAxis {
    std::string title;
    double min = 0;
    double max = 1;
    // Ticks at anchor + k x tick within [min, max]; whole numbers when tick
    // is at least 1.
    double tick = 1;
    double anchor = 0;
};

struct ChartSeries {
    enum class Kind {
        Bars,  // one bar of height y[i] at x[i] (an integer), `width` units wide
        Line,  // points (x[i], y[i]) joined in order
        Band,  // the area between (x[i], y[i]) below and (x[i], upper[i]) above
    };
    Kind kind = Kind::Line;
    std::string name;  // the legend's text
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> upper;  // Band only
    // Bars only: each bar stands for the values x[i] to x[i] + width - 1.
    int width = 1;
};

struct ChartModel {
    std::string title;
    ChartAxis x;
    ChartAxis y;
    std::vector<ChartSeries> series;  // in drawing order, the first drawn first
    // Labels of the x axis at values of their own instead of its ticks, when
    // there are any: the frequency chart of a game with a second pool labels
    // its numbers 1..n and then its bonus numbers "B1".."Bm".
    std::vector<std::pair<double, std::string>> xLabels;
};

// --- Which chart -------------------------------------------------------------------

enum class ChartKind { Frequency, Measure, Distribution };

struct ChartRequest {
    ChartKind kind = ChartKind::Frequency;
    std::string measure;  // the column header; empty for Frequency
    // The moving average of a measure over time: the mean of the newest
    // `movingAverage` values up to each draw (from the draw where that many
    // have come).
    int movingAverage = 20;
};

inline constexpr int kDefaultMovingAverage = 20;

// The measures a chart over time can show, by their column headers: the
// main grid's ("Max-Min", "Average", "Odd", "Even", "Sum", "Prev"), then
// those of "Table" and of "Table 2" that are not already listed (the "Sum"
// of "Table" is the main grid's "Sum").
const std::vector<std::string>& TimeMeasureNames(const Game& game);
// The measures whose distribution under fair draws is known exactly: "Sum",
// "Max-Min", "Odd", the three band counts and "Prev".
const std::vector<std::string>& DistributionMeasureNames(const Game& game);

// "frequency", "measure:NAME" or "distribution:NAME" with NAME one of the
// names above for that kind and game. Nothing for any other text.
std::optional<ChartRequest> ParseChartRequest(std::string_view text, const Game& game);
// The message for a text ParseChartRequest refused, listing what is valid.
std::string ChartRequestError(std::string_view text, const Game& game);

// --- Building ------------------------------------------------------------------------

// tableThresholds: the thresholds of the "Table" measures, by line of the
// state file, as the "State" window has them (see BoardThresholds); the "Table 2" flags have
// the "State 2" threshold 0.5. A threshold that is no number draws no line.
ChartModel BuildChart(const History& history, const ChartRequest& request,
                      const std::vector<std::string>& tableThresholds);

// A measure over time draws every draw up to this many points; a longer
// history (and its moving average) is drawn through the lowest and the
// highest value of each run of consecutive draws, in draw order, at most
// this many points: the same picture at any width a chart is shown, every
// spike kept, and quick to draw for any history.
inline constexpr size_t kMaxLinePoints = 4000;

// Observed against expected draws at most this many bars: a measure with
// more values shown (the keno game's sum spans about 700) is drawn in bins
// of consecutive values, each bar and each point of the fair line the sum
// over its bin, so that the bars stay wide enough to see. Every measure of
// 6 of 52 (the sum spans 277 values) keeps one bar a value.
inline constexpr int kMaxBars = 300;

ChartModel BuildFrequencyChart(const History& history);
ChartModel BuildMeasureChart(const History& history, const std::string& measure, int movingAverage,
                             const std::vector<std::string>& tableThresholds);
ChartModel BuildDistributionChart(const History& history, const std::string& measure);

// The values of a measure (a name of TimeMeasureNames), one per draw,
// newest first, as the grids show them ("Average" in units, not hundredths).
std::vector<double> MeasureValues(const History& history, const std::string& measure);

// --- The window's settings file ----------------------------------------------------

// "charts_dravix.ini" for 6 of 52, "charts_dravix_5x42.ini" for 5 of 42, ...
inline constexpr char kChartsSettingsFileName[] = "charts_dravix.ini";
std::string ChartsSettingsFileName(const Game& game);

struct ChartSettings {
    ChartKind kind = ChartKind::Frequency;
    std::string timeMeasure = "Sum";
    std::string distributionMeasure = "Sum";
    int movingAverage = kDefaultMovingAverage;
};

// The moving-average window as an edit box holds it: 1 to 999,999,999 in
// digits, surrounding spaces allowed.
std::optional<int> ParseMovingAverage(std::string_view text);

// Why the box's text is not taken as the moving average's window, with the
// window the chart keeps; empty when the text is a valid window.
std::string MovingAverageRefusal(std::string_view text, int inUse);

// The settings kept at path; the defaults for what is missing or not valid
// (a measure the game does not have).
ChartSettings ReadChartSettings(const std::filesystem::path& path, const Game& game);
// Writes them at path (replaced whole, atomically); false, with *error
// saying why, when it cannot be written.
bool SaveChartSettings(const std::filesystem::path& path, const ChartSettings& settings,
                       std::string* error = nullptr);

}  // namespace analyzer
