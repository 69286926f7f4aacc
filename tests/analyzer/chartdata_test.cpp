// The charts as data: what each kind shows of small hand-made histories
// (series, points, axis ranges, titles), the names a chart is asked for by,
// and the window's settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "analyzer/core/chartdata.h"
#include "analyzer/core/measures.h"
#include "analyzer/stats/distributions.h"
#include "tests/analyzer/three_draws.h"

namespace analyzer {
namespace {

// Builds charts from small histories given as text and compares their series, axes and titles with
// values worked out by hand or counted separately. Load turns text into a history of the 6 of 52
// game, MadeHistory makes longer texts that come out the same on each run, and Find picks a series
// by its name. History and the grids run from the newest draw to the oldest, while the charts over
// time run the other way, so tests that compare the two reverse one of them. The last tests cover
// the names a chart is requested by, the settings file and a game with bonus numbers.
History Load(const std::string& text) {
    History history{".", common::DravixGame()};
    EXPECT_TRUE(history.LoadText(text, /*sorted=*/true).read);
    return history;
}

// A history of `draws` different-number draws of the game from a fixed
// generator.
std::string MadeHistory(int draws, unsigned seed, const Game& game = common::DravixGame()) {
    std::string text;
    // Unsigned arithmetic wraps around on overflow by definition, so the same seed gives the same
    // draws again.
    unsigned x = seed * 2654435761u + 1;
    for (int i = 0; i < draws; ++i) {
        // Draw numbers count down to 1, newest first, as the loader is told to expect by its
        // sorted argument.
        text += std::to_string(draws - i) + " 01.01.2001";
        // Indexed by the number itself, so the game's highest number has to stay below 256.
        bool used[256] = {};
        for (int j = 0; j < game.drawn;) {
            // The state moves on before the repeat check below; otherwise a repeated number would
            // come up again without end.
            x = x * 1103515245u + 12345u;
            // The upper bits taken modulo the highest number give 0..highest-1, and adding 1 gives
            // 1..highest: with 52, a remainder of 51 becomes 52.
            const int n = static_cast<int>((x >> 16) % static_cast<unsigned>(game.highest)) + 1;
            // A repeat is skipped without advancing j, so the loop ends only when the draw has its
            // full count of different numbers.
            if (used[n]) continue;
            used[n] = true;
            text += ' ' + std::to_string(n);
            ++j;
        }
        text += "\n";
    }
    return text;
}

// Returns a pointer into the chart's own series, or null when none has the name. It stays good
// only as long as the chart does: on a chart built inside an expression, it must be used within
// that expression.
const ChartSeries* Find(const ChartModel& chart, const std::string& name) {
    for (const ChartSeries& s : chart.series)
        if (s.name == name) return &s;
    return nullptr;
}

// Works the frequency chart through on three draws, where 1 comes twice, 2 to 17 once and the rest
// never. The series stand in a fixed order: bars, band, expected line.
TEST(ChartData, FrequencyBarsExpectedLineAndTwoSigmaBand) {
    const History history = Load(kThreeDraws);
    const ChartModel chart = BuildFrequencyChart(history);
    ASSERT_EQ(chart.series.size(), 3u);
    const ChartSeries& bars = chart.series[0];
    EXPECT_EQ(bars.kind, ChartSeries::Kind::Bars);
    ASSERT_EQ(bars.x.size(), 52u);
    for (int n = 1; n <= 52; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(bars.x[static_cast<size_t>(n - 1)], n);
        EXPECT_EQ(bars.y[static_cast<size_t>(n - 1)], n == 1 ? 2 : n <= 17 ? 1 : 0);
    }
    // A number comes in a draw with chance 6/52, so over 3 draws the expected count is 0.346. The
    // spread is the binomial one, the root of 3 x 6/52 x 46/52 = 0.306, which is 0.553. The title
    // rounds them to 0.35 and 0.55.
    const double expected = 3 * 6.0 / 52;
    const double sigma = std::sqrt(3 * (6.0 / 52) * (46.0 / 52));
    const ChartSeries* line = Find(chart, "Expected");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->kind, ChartSeries::Kind::Line);
    // The line is level, so its two ends are enough; it holds two points, not 52.
    EXPECT_EQ(line->y, std::vector<double>(2, expected));
    const ChartSeries& band = chart.series[1];
    EXPECT_EQ(band.kind, ChartSeries::Kind::Band);
    // The lower edge would be 0.346 - 1.107 = -0.76, a count that cannot occur.
    EXPECT_EQ(band.y, std::vector<double>(2, 0.0));  // E - 2 sigma < 0: the band starts at 0
    ASSERT_EQ(band.upper.size(), 2u);
    EXPECT_NEAR(band.upper[0], expected + 2 * sigma, 1e-12);
    // Half a unit beyond 1 and 52 leaves room for the full width of the outer bars.
    EXPECT_EQ(chart.x.min, 0.5);
    EXPECT_EQ(chart.x.max, 52.5);
    EXPECT_EQ(chart.y.min, 0);
    // The axis has to hold both the band's top, 1.45, and the tallest bar, 2; here the bar
    // decides, but with other data it can be the band.
    EXPECT_GE(chart.y.max, expected + 2 * sigma);
    EXPECT_GE(chart.y.max, 2);
    EXPECT_EQ(chart.title,
              "Number frequency in 3 draws: fair draws give each number 0.35 \u00b1 2\u03c3 "
              "(\u03c3 = 0.55)");
}

TEST(ChartData, FrequencyOfNoDrawsIsFlatWithAnAxisToShow) {
    const History history = Load("");
    const ChartModel chart = BuildFrequencyChart(history);
    EXPECT_EQ(chart.series[0].y, std::vector<double>(52, 0.0));
    EXPECT_EQ(chart.y.min, 0);
    // With no draws the bars, the expected count and the band are all 0. An axis from 0 to 0 would
    // have no length to scale by, so its top has to stay above 0.
    EXPECT_GT(chart.y.max, 0);
}

// Draws are placed by position from 1, the oldest, and not by draw number. A moving average point
// stands at the newest draw of its window, so the first one is at x = window length.
TEST(ChartData, MeasureOverTimeOldestLeftWithMovingAverage) {
    const History history = Load(kThreeDraws);
    const ChartModel chart = BuildMeasureChart(history, "Sum", 2, {});
    const ChartSeries* sums = Find(chart, "Sum");
    ASSERT_NE(sums, nullptr);
    EXPECT_EQ(sums->x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(sums->y, (std::vector<double>{76, 57, 21}));  // the oldest draw first
    const ChartSeries* average = Find(chart, "Moving average of 2");
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->x, (std::vector<double>{2, 3}));
    // (76 + 57) / 2 = 66.5 and (57 + 21) / 2 = 39.
    EXPECT_EQ(average->y, (std::vector<double>{66.5, 39}));
    EXPECT_EQ(chart.x.min, 1);
    EXPECT_EQ(chart.x.max, 3);
    // A window as long as the history has its one point.
    EXPECT_EQ(Find(BuildMeasureChart(history, "Sum", 3, {}), "Moving average of 3")->x,
              std::vector<double>{3});
    // A window longer than the history has no point, and says so.
    const ChartModel tooLong = BuildMeasureChart(history, "Sum", 4, {});
    // The series stays in the chart without points, and its name carries the reason, so this
    // lookup by the full name finds it.
    EXPECT_TRUE(Find(tooLong, "Moving average of 4 (not drawn: more than the 3 draws)")->x.empty());
    EXPECT_EQ(tooLong.title,
              "Sum over 3 draws, moving average of 4 (not drawn: more than the 3 draws), "
              "threshold median 57");
    // "Average" in units, as the grid shows it.
    EXPECT_EQ(Find(BuildMeasureChart(history, "Average", 1, {}), "Average")->y,
              (std::vector<double>{12.67, 9.5, 3.5}));
}

// Looks each measure up by its header in the main grid, then "Table", then "Table 2", and compares
// the whole column. The values come newest first like the rows, so value r - 1 belongs to row r,
// row 0 being the header. An ASSERT in here leaves this helper but not the calling test.
void ExpectMeasureValuesAreTheGridsCells(const History& history) {
    const auto read = [](std::string_view cell) { return std::stod(std::string(cell)); };
    for (const std::string& name : TimeMeasureNames(history.GameOf())) {
        SCOPED_TRACE(name);
        const std::vector<double> values = MeasureValues(history, name);
        ASSERT_EQ(values.size(), static_cast<size_t>(history.DrawCount()));
        bool found = false;
        for (const auto& grid : {history.MainGrid(), history.Grid(StatisticsGrid::Table),
                                 history.Grid(StatisticsGrid::Table2)}) {
            // Once a header has matched, found ends this loop and keeps the later grids from being
            // searched, so a header that stands in two grids is compared with the first one.
            for (int c = 0; c < grid->ColCount() && !found; ++c) {
                if (grid->Cell(c, 0) != name) continue;
                found = true;
                for (int r = 1; r <= history.DrawCount(); ++r)
                    ASSERT_EQ(values[static_cast<size_t>(r - 1)], read(grid->Cell(c, r))) << r;
            }
        }
        // Without this, a name that is in no grid would pass with nothing compared.
        EXPECT_TRUE(found);
    }
}

TEST(ChartData, MeasureValuesAreTheGridsCells) {
    // Each measure's values, read one measure at a time for the charts, are
    // the very texts of its column in the main grid, "Table" or "Table 2",
    // in every game.
    for (const Game& game : common::OperatorGames()) {
        SCOPED_TRACE(std::string(game.name));
        History history(".", game);
        history.LoadText(MadeHistory(40, 5, game), true);
        // Shows that the game's line rule took every made line; a refused one would shorten the
        // columns compared below.
        ASSERT_EQ(history.DrawCount(), 40);
        ExpectMeasureValuesAreTheGridsCells(history);
    }
}

// Checks the thinning of a long line. 10007 is a prime number, so the draws cannot be split into
// equal runs of several draws, and the leftover ones have to be handled as well.
TEST(ChartData, LongHistoryIsDrawnThroughEachRunsLowestAndHighest) {
    const History history = Load(MadeHistory(10007, 9));
    std::vector<double> all = MeasureValues(history, "Sum");
    std::reverse(all.begin(), all.end());  // oldest first, as drawn
    const ChartModel chart = BuildMeasureChart(history, "Sum", 20, {});
    for (const ChartSeries* line : {Find(chart, "Sum"), Find(chart, "Moving average of 20")}) {
        ASSERT_NE(line, nullptr);
        SCOPED_TRACE(line->name);
        EXPECT_LE(line->x.size(), kMaxLinePoints);
        // The lower limit catches thinning that goes too far: a handful of points would pass the
        // upper one.
        EXPECT_GT(line->x.size(), kMaxLinePoints / 2);
        EXPECT_TRUE(std::is_sorted(line->x.begin(), line->x.end()));
        // Together with the sorting check this means strictly rising x. A draw that is both the
        // lowest and the highest of its run may therefore give one point, not two.
        EXPECT_EQ(std::adjacent_find(line->x.begin(), line->x.end()), line->x.end());
    }
    // Every point is a draw's own value, and every run's extremes are kept:
    // the whole history's lowest and highest among them.
    const ChartSeries& sums = *Find(chart, "Sum");
    // x is a position from 1, so the draw's value stands at x - 1 in the reversed list.
    for (size_t i = 0; i < sums.x.size(); ++i)
        ASSERT_EQ(sums.y[i], all[static_cast<size_t>(sums.x[i]) - 1]) << sums.x[i];
    // The spikes have to survive the thinning: leaving out points at a fixed step could drop the
    // highest or lowest sum.
    EXPECT_EQ(*std::max_element(sums.y.begin(), sums.y.end()),
              *std::max_element(all.begin(), all.end()));
    EXPECT_EQ(*std::min_element(sums.y.begin(), sums.y.end()),
              *std::min_element(all.begin(), all.end()));
    // From the oldest draw to the newest.
    EXPECT_EQ(sums.x.front(), 1);
    EXPECT_EQ(sums.x.back(), 10007);
    EXPECT_EQ(chart.x.max, 10007);
}

// The thresholds are texts found by position, here 0 for "First" and 13 for "Sum". A typed number
// is used with the spaces around it ignored, and a text that is no number gives no line. An entry
// still at "1" gives the median, or 0.5 for a flag. "Max-Min" gets no line from this list.
TEST(ChartData, MeasureThresholdLineIsTheStateWindowsThreshold) {
    const History history = Load(kThreeDraws);
    std::vector<std::string> thresholds(14, "1");
    thresholds[13] = " 50.5 ";  // "Sum", as typed in "State"
    thresholds[0] = "x";        // "First": no number, no line
    struct Case {
        const char* measure;
        std::optional<double> threshold;
    };
    // "Last" keeps the start's "1": the median of 6, 12 and 17 instead.
    for (const Case& c : {Case{"Sum", 50.5}, Case{"First", std::nullopt}, Case{"Last", 12.0},
                          Case{"First Even", 0.5}, Case{"Max-Min", std::nullopt}}) {
        SCOPED_TRACE(c.measure);
        const ChartModel chart = BuildMeasureChart(history, c.measure, 2, thresholds);
        const ChartSeries* line = Find(chart, "Threshold");
        // Compares presence first, so that below this point the line and the expected value are
        // either both there or both missing.
        ASSERT_EQ(line != nullptr, c.threshold.has_value());
        if (!line) {
            EXPECT_EQ(chart.title.find("threshold"), std::string::npos) << chart.title;
            continue;
        }
        EXPECT_EQ(line->y, std::vector<double>(2, *c.threshold));
        // The line runs from one end of the x axis to the other, so two points are enough whatever
        // the number of draws.
        EXPECT_EQ(line->x, (std::vector<double>{chart.x.min, chart.x.max}));
        // Strictly inside the y axis: a threshold on the edge would be drawn over the frame. This
        // matters for 0.5 or 50.5, which need not be near a drawn value.
        EXPECT_LT(chart.y.min, *c.threshold);
        EXPECT_GT(chart.y.max, *c.threshold);
    }
    EXPECT_EQ(BuildMeasureChart(history, "Sum", 2, thresholds).title,
              "Sum over 3 draws, moving average of 2, threshold 50.5");
    EXPECT_EQ(BuildMeasureChart(history, "Last", 2, thresholds).title,
              "Last over 3 draws, moving average of 2, threshold median 12");
    // A flag of "Table" at the start's "1" is split at 0.5.
    EXPECT_EQ(BuildMeasureChart(history, "E > O", 2, thresholds).title,
              "E > O over 3 draws, moving average of 2, threshold 0.5, a flag");
    // The "Sum" of "Table" is the main grid's: listed once, with its threshold.
    const std::vector<std::string>& names = TimeMeasureNames(common::DravixGame());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Sum"), 1);
    // Every measure of the three grids, each once.
    std::set<std::string> headers;
    for (const Measure& m : MeasureTable::Of(common::DravixGame()).All())
        headers.insert(m.header);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), headers);
    // The sets are equal even if a name is listed twice; the equal sizes rule that out.
    EXPECT_EQ(names.size(), headers.size());
}

// Counts the odd numbers of each draw separately from the chart, then expects the chart's bars,
// fair points and title to agree with that count and the exact law.
TEST(ChartData, DistributionAgainstTheExactLawWithChiSquareInTheTitle) {
    const History history = Load(MadeHistory(80, 3));
    const ChartModel chart = BuildDistributionChart(history, "Odd");
    const stats::Distribution& law = stats::ExactDistributions(common::DravixGame()).oddCount;
    // The values counted independently of the chart.
    std::vector<int> odd;
    for (int slot = 0; slot < history.DrawCount(); ++slot) {
        const DrawNumbers d = history.Draws()[slot];
        odd.push_back(
            static_cast<int>(std::count_if(d.begin(), d.end(), [](int v) { return v % 2 == 1; })));
    }
    const stats::ChiSquareResult fit = stats::ChiSquareTest(law, odd);
    // The p value is optional, and the title's text below reads it without asking again.
    ASSERT_TRUE(fit.pValue);

    const ChartSeries* bars = Find(chart, "Observed");
    const ChartSeries* fair = Find(chart, "Fair draws");
    ASSERT_TRUE(bars && fair);
    EXPECT_EQ(bars->x, (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
    for (size_t i = 0; i < bars->x.size(); ++i) {
        const int v = static_cast<int>(bars->x[i]);
        EXPECT_EQ(bars->y[i], std::count(odd.begin(), odd.end(), v)) << v;
        // The fair point is the number of draws times the chance of the value, 80 x P(v). It is
        // computed in floating point, so it is compared with a tolerance, while the observed
        // counts are whole and compared exactly.
        EXPECT_DOUBLE_EQ(fair->y[i], 80 * law.Probability(v)) << v;
    }
    // Values 0 to 6 with half a unit on either side, for the width of the outer bars.
    EXPECT_EQ(chart.x.min, -0.5);
    EXPECT_EQ(chart.x.max, 6.5);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "Odd: observed in 80 draws against fair draws, chi-square %.2f, df %d, p = %.3f",
                  fit.statistic, fit.degreesOfFreedom, *fit.pValue);
    EXPECT_EQ(chart.title, expected);
}

// Three draws give two values of "Prev", as the oldest has no draw before it. That is too few for
// a chi-square test, and the title says so in place of the figures.
TEST(ChartData, DistributionLeavesOutWhatHasNoLaw) {
    // "Prev" of the oldest draw tells nothing: one value fewer than draws.
    const History history = Load(kThreeDraws);
    const ChartModel shared = BuildDistributionChart(history, "Prev");
    EXPECT_EQ(shared.title,
              "Prev: observed in 2 draws against fair draws (too few draws for a "
              "chi-square test)");
    double counted = 0;
    for (double y : Find(shared, "Observed")->y)
        counted += y;
    // Adding up the bars shows that the oldest draw is left out and not counted as 0, which would
    // give 3.
    EXPECT_EQ(counted, 2);
    // A number out of 1..52 makes no draw (the line rule refuses it), so no
    // spread fair draws cannot give reaches the chart.
    const History odd = Load("2 1.1 1 2 3 4 5 60\n1 1.1 1 2 3 4 5 6\n");
    // The line with 60 is refused but the text still counts as read, so Load passes and one draw
    // is left.
    EXPECT_EQ(odd.DrawCount(), 1);
    EXPECT_EQ(BuildDistributionChart(odd, "Max-Min").title.find("cannot give"), std::string::npos);
}

// A bar's x is the lowest value it covers. With a width of 4, a bar at 210 would hold 210 to 213
// and the next would stand at 214.
TEST(ChartData, AWideLawIsDrawnInBarsOfSeveralValues) {
    // The keno sum spans about 700 values: bars of several values, each the
    // sum over its values, as is each point of the fair line; 6 of 52 keeps
    // one bar a value.
    History keno(".", common::OperatorGames()[3]);
    keno.LoadText(MadeHistory(300, 4, common::OperatorGames()[3]), true);
    const ChartModel wide = BuildDistributionChart(keno, "Sum");
    const ChartSeries& bars = *Find(wide, "Observed");
    const ChartSeries& fair = *Find(wide, "Fair draws");
    // Has to hold before the rest makes sense: at width 1 the checks on spacing and centres would
    // say nothing about grouped bars.
    ASSERT_GT(bars.width, 1);
    EXPECT_LE(bars.x.size(), static_cast<size_t>(kMaxBars));
    EXPECT_NE(wide.title.find("; bars of " + std::to_string(bars.width) + " values"),
              std::string::npos);
    double observed = 0;
    double expected = 0;
    for (size_t i = 0; i < bars.x.size(); ++i) {
        observed += bars.y[i];
        expected += fair.y[i];
        if (i > 0) {
            // Steps of exactly one width mean that no value falls between two bars and none is
            // counted in both.
            EXPECT_EQ(bars.x[i] - bars.x[i - 1], bars.width);
        }
        // The fair point stands in the middle of its bar: for 210 to 213 that is 210 + 3 / 2 =
        // 211.5.
        EXPECT_EQ(fair.x[i], bars.x[i] + (bars.width - 1) / 2.0);
    }
    // All 300 draws are in some bar, so none fell outside the range drawn.
    EXPECT_EQ(observed, 300);
    EXPECT_NEAR(expected, 300, 1);  // all but the far tails' thousandths
    EXPECT_EQ(Find(BuildDistributionChart(Load(MadeHistory(300, 4)), "Sum"), "Observed")->width, 1);
}

// Loading replaces the draws of the same history object, and a chart built afterwards has to show
// the new ones alone: 30 points become 3, and number 1 counts twice as in a fresh load.
TEST(ChartData, ReloadThatShrinksTheHistoryShrinksTheChart) {
    History history = Load(MadeHistory(30, 1));
    EXPECT_EQ(Find(BuildMeasureChart(history, "Odd", 5, {}), "Odd")->x.size(), 30u);
    ASSERT_TRUE(history.LoadText(kThreeDraws, true).read);
    const ChartModel chart = BuildMeasureChart(history, "Odd", 5, {});
    EXPECT_EQ(Find(chart, "Odd")->x.size(), 3u);
    EXPECT_EQ(chart.x.max, 3);
    EXPECT_EQ(BuildFrequencyChart(history).series[0].y[0], 2);
}

// A request is "frequency", or a kind, a colon and a column header. Both parts have to match
// exactly, case included, and headers may hold spaces and signs, as in "E > O". "First" can be
// charted over time but not as a distribution.
TEST(ChartData, RequestsByKindAndColumnHeader) {
    struct Case {
        const char* text;
        bool valid;
        ChartKind kind;
        const char* measure;
    };
    const Case cases[] = {
        {"frequency", true, ChartKind::Frequency, ""},
        {"measure:Sum", true, ChartKind::Measure, "Sum"},
        {"measure:Sum of 19..36", true, ChartKind::Measure, "Sum of 19..36"},
        {"measure:E > O", true, ChartKind::Measure, "E > O"},
        {"measure:Max Even", true, ChartKind::Measure, "Max Even"},
        {"distribution:Max-Min", true, ChartKind::Distribution, "Max-Min"},
        {"distribution:37..52", true, ChartKind::Distribution, "37..52"},
        {"distribution:First", false, {}, ""},  // no exact law drawn for it
        {"measure:sum", false, {}, ""},
        {"measure:", false, {}, ""},
        {"Frequency", false, {}, ""},
        {"histogram:Sum", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ChartRequest> r = ParseChartRequest(c.text, common::DravixGame());
        ASSERT_EQ(r.has_value(), c.valid);
        // A refused request has no kind or measure to compare; the kind in those rows of the table
        // is just a filler.
        if (!r) continue;
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->measure, c.measure);
    }
    // The order is compared too, and the error text below lists the names in this same order.
    EXPECT_EQ(DistributionMeasureNames(common::DravixGame()),
              (std::vector<std::string>{"Sum", "Max-Min", "Min", "Max", "Odd", "1..18", "19..36",
                                        "37..52", "Prev"}));
    const std::string error = ChartRequestError("distribution:First", common::DravixGame());
    EXPECT_NE(
        error.find(
            "\"Sum\", \"Max-Min\", \"Min\", \"Max\", \"Odd\", \"1..18\", \"19..36\", \"37..52\", "
            "\"Prev\""),
        std::string::npos)
        << error;
}

// Saves and reads back one set of choices, then reads a file in which each value is bad in its own
// way.
TEST(ChartData, SettingsFileKeepsTheChoicesAndFallsBackToTheDefaults) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("dravix-charts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".ini");
    EXPECT_EQ(ReadChartSettings(file, common::DravixGame()).kind, ChartKind::Frequency);  // no file
    // Two measures are kept apart, one for the chart over time and one for the distribution, as
    // the second has a shorter list of names to choose from.
    ChartSettings kept{ChartKind::Distribution, "E < O", "Prev", 7};
    ASSERT_TRUE(SaveChartSettings(file, kept));
    const ChartSettings read = ReadChartSettings(file, common::DravixGame());
    EXPECT_EQ(read.kind, kept.kind);
    EXPECT_EQ(read.timeMeasure, "E < O");
    EXPECT_EQ(read.distributionMeasure, "Prev");
    EXPECT_EQ(read.movingAverage, 7);
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // it is read. Opening it also drops what was saved before.
    std::ofstream(file, std::ios::binary)
        << "[Charts]\r\nKind=pie\r\nMeasure=Nope\r\nDistribution=First\r\nMovingAverage=0\r\n";
    const ChartSettings bad = ReadChartSettings(file, common::DravixGame());
    EXPECT_EQ(bad.kind, ChartKind::Frequency);
    EXPECT_EQ(bad.timeMeasure, "Sum");
    // "First" is a real measure but has no exact law to draw, so here it falls back like an
    // unknown name.
    EXPECT_EQ(bad.distributionMeasure, "Sum");
    // An average over 0 draws does not exist, so 0 is refused as a window length.
    EXPECT_EQ(bad.movingAverage, kDefaultMovingAverage);
    std::filesystem::remove(file);
}

TEST(ChartDataTest, FrequencyOfAGameWithASecondPoolShowsItsBonusNumbersApart) {
    // Five numbers of 1..50 and two bonus numbers of 1..12; in the text the bonus numbers follow
    // the "+".
    const Game& game = *common::GameOfShapeName("5x50+2x12");
    History history(".", game);
    ASSERT_TRUE(history
                    .LoadText("3 3.3 1 2 3 4 50 + 1 12\n"
                              "2 2.2 1 5 6 7 8 + 1 2\n"
                              "1 1.1 9 10 11 12 13 + 12 3\n",
                              true)
                    .messages.empty());
    const ChartModel chart = BuildFrequencyChart(history);
    ASSERT_EQ(chart.series.size(), 5u);
    const ChartSeries& bars = chart.series[0];
    // The 50 numbers at 1..50, then the 12 bonus numbers at 52..63.
    ASSERT_EQ(bars.x.size(), 62u);
    // Bonus number b stands at x = 51 + b and at index 49 + b, so 1 is at 52 and 12 at 63.
    // Position 51 stays empty as a gap between the pools.
    EXPECT_EQ(bars.x[49], 50);
    EXPECT_EQ(bars.y[0], 2) << "1 came twice as a main number";
    EXPECT_EQ(bars.x[50], 52);
    EXPECT_EQ(bars.y[50], 2) << "bonus 1 came twice";
    EXPECT_EQ(bars.y[51], 1) << "bonus 2";
    EXPECT_EQ(bars.y[61], 2) << "bonus 12";
    EXPECT_EQ(chart.x.max, 63.5);
    // Fair draws give a bonus number 3 x 2/12 = 0.5 hits, a main one 0.3.
    EXPECT_EQ(chart.series[3].name, "Bonus expected \u00b1 2\u03c3");
    EXPECT_EQ(chart.series[4].y, (std::vector<double>{0.5, 0.5}));
    // A main number's share is 3 x 5/50 = 0.3. The two pools have different chances, so each has
    // its own line and band over its own stretch of the axis.
    EXPECT_EQ(chart.series[2].y, (std::vector<double>{0.3, 0.3}));
    EXPECT_EQ(chart.series[4].x, (std::vector<double>{51.5, 63.5}));
    ASSERT_FALSE(chart.xLabels.empty());
    EXPECT_EQ(chart.xLabels.front(), (std::pair<double, std::string>{1, "1"}));
    // Past 50 the position is no longer the number itself, so the axis needs label texts; those of
    // bonus numbers start with "B".
    EXPECT_EQ(chart.xLabels.back().second.substr(0, 1), "B");
    EXPECT_NE(chart.title.find("; each bonus number 0.50"), std::string::npos) << chart.title;
    // A game without a second pool keeps its chart as it was.
    EXPECT_TRUE(BuildFrequencyChart(Load(MadeHistory(30, 1))).xLabels.empty());
    EXPECT_EQ(BuildFrequencyChart(Load(MadeHistory(30, 1))).series.size(), 3u);
}

}  // namespace
}  // namespace analyzer
