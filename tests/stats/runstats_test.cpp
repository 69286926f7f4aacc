// Run figures on hand-made sequences, the texts as the "State" windows read
// them, the back-test verdict, and a reference that lists every run.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/stats/runstats.h"

namespace analyzer::stats {
namespace {

// Rows in the case table fill this by position, so the field order here must match the order of
// the figures there. Swapping two int fields would still compile and would compare the wrong
// figures.
struct SideWant {
    int current, runs, longest;
    // Empty when the side has no run at all, since there is nothing to divide by. Otherwise it is
    // draws over runs, the current run included: runs of 2 and 1 give 1.5.
    std::optional<double> average;
    // Both count earlier runs only, measured against the current one: reached needs at least its
    // length, wentOn at least one draw more. Both are 0 when the side has no current run.
    int reached, wentOn;
    // wentOn over reached. It is empty when reached is 0, while 0.0 means that earlier runs got
    // this far and none went further.
    std::optional<double> wentOnShare;
    int draws;
    // Empty only for a history without draws. With draws but none on this side it is 0.0.
    std::optional<double> share;
};

// Uses EXPECT rather than ASSERT, so one wrong figure does not hide the rest. The caller's
// SCOPED_TRACE tells which case and side failed.
void ExpectSide(const RunSide& got, const SideWant& want) {
    EXPECT_EQ(got.current, want.current);
    EXPECT_EQ(got.runs, want.runs);
    EXPECT_EQ(got.longest, want.longest);
    // An exact comparison, without tolerance: an empty optional equals only another empty one,
    // never 0.0. Expected values therefore have to be exact or written as the quotient itself,
    // such as 8.0 / 11.
    EXPECT_EQ(got.averageLength, want.average);
    EXPECT_EQ(got.reachedCurrent, want.reached);
    EXPECT_EQ(got.wentOn, want.wentOn);
    EXPECT_EQ(got.wentOnShare, want.wentOnShare);
    EXPECT_EQ(got.draws, want.draws);
    EXPECT_EQ(got.share, want.share);
}

struct RunCase {
    const char* name;
    // Index 0 is the latest draw, so the current run is read from the front.
    std::vector<long long> newestFirst;
    double threshold;
    SideWant above;
    SideWant below;
};

TEST(RunStatisticsTest, HandMadeSequences) {
    const std::nullopt_t none = std::nullopt;
    // Each side: current, runs, longest, average, reached, went on, share
    // of those, draws, share of all draws.
    // clang-format off
    const RunCase cases[] = {
        {"no draws", {}, 1,
         {0, 0, 0, none, 0, 0, none, 0, none}, {0, 0, 0, none, 0, 0, none, 0, none}},
        {"one draw", {5}, 1,
         {1, 1, 1, 1.0, 0, 0, none, 1, 1.0}, {0, 0, 0, none, 0, 0, none, 0, 0.0}},
        {"all above", {5, 6, 7, 8}, 1,
         {4, 1, 4, 4.0, 0, 0, none, 4, 1.0}, {0, 0, 0, none, 0, 0, none, 0, 0.0}},
        {"all below", {0, 0, 0}, 0.5,
         {0, 0, 0, none, 0, 0, none, 0, 0.0}, {3, 1, 3, 3.0, 0, 0, none, 3, 1.0}},
        // Above runs 1, 1, 1: the two earlier ones reached 1, none went on.
        {"alternating", {1, 0, 1, 0, 1}, 0.5,
         {1, 3, 1, 1.0, 2, 0, 0.0, 3, 0.6}, {0, 2, 1, 1.0, 0, 0, none, 2, 0.4}},
        // The "Sum" column of the State window: 180 175 120 200.
        {"threshold 150", {180, 175, 120, 200}, 150,
         {2, 2, 2, 1.5, 0, 0, none, 3, 0.75}, {0, 1, 1, 1.0, 0, 0, none, 1, 0.25}},
        {"threshold 190", {180, 175, 120, 200}, 190,
         {0, 1, 1, 1.0, 0, 0, none, 1, 0.25}, {3, 1, 3, 3.0, 0, 0, none, 3, 0.75}},
        // Equal to the threshold: neither side, and it ends both runs.
        {"equal to the threshold", {180, 175, 120, 200}, 180,
         {0, 1, 1, 1.0, 0, 0, none, 1, 0.25}, {0, 1, 2, 2.0, 0, 0, none, 2, 0.5}},
        {"equal in the middle", {3, 3, 2, 3}, 2,
         {2, 2, 2, 1.5, 0, 0, none, 3, 0.75}, {0, 0, 0, none, 0, 0, none, 0, 0.0}},
        // Above runs, newest first: 2 (current), 3, 1, 2. Earlier runs of 2 or
        // more: 3 and 2; of those, 3 went on.
        {"runs that went on", {1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1}, 0.5,
         {2, 4, 3, 2.0, 2, 1, 0.5, 8, 8.0 / 11}, {0, 3, 1, 1.0, 0, 0, none, 3, 3.0 / 11}},
        // Threshold 1 on a flag column: above is always 0.
        {"flags, threshold 1", {1, 1, 0}, 1,
         {0, 0, 0, none, 0, 0, none, 0, 0.0}, {0, 1, 1, 1.0, 0, 0, none, 1, 1.0 / 3}},
    };
    // clang-format on
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunStatistics r = ComputeRunStatistics(c.newestFirst, c.threshold);
        // Counts values equal to the threshold too, so the draws of the two sides can add up to
        // less: 180 175 120 200 at threshold 180 gives 1 above and 2 below out of 4.
        EXPECT_EQ(r.draws, static_cast<int>(c.newestFirst.size()));
        {
            SCOPED_TRACE("above");
            ExpectSide(r.above, c.above);
        }
        {
            SCOPED_TRACE("below");
            ExpectSide(r.below, c.below);
        }
    }
}

// Every run listed first, then each figure taken from the list.
TEST(RunStatisticsTest, MatchesAListOfEveryRun) {
    // The fixed seed gives the same sequences on each execution, so a failing round can be
    // repeated.
    std::mt19937 rng(13);
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 29, which brings in the empty history as well.
        std::vector<long long> values(rng() % 30);
        for (long long& v : values)
            v = static_cast<long long>(rng() % 4);
        // Values are 0 to 3. At 1.5 each value has a side: 0 and 1 below, 2 and 3 above. At 2.0
        // only 3 is above, and a 2 belongs to neither side.
        const double threshold = (rng() % 2 == 0) ? 1.5 : 2.0;  // 2.0: some values equal it
        SCOPED_TRACE("round " + std::to_string(round));
        const RunStatistics r = ComputeRunStatistics(values, threshold);
        for (const int side : {1, -1}) {
            // Strict on both sides, so a value equal to the threshold is on neither and ends a run
            // of either kind.
            auto on = [&](long long v) {
                return side > 0 ? static_cast<double>(v) > threshold
                                : static_cast<double>(v) < threshold;
            };
            std::vector<int> runs;  // newest first
            bool currentRun = false;
            int onSide = 0;
            for (size_t i = 0; i < values.size(); ++i) {
                if (!on(values[i])) continue;
                ++onSide;
                // A run starts where the next newer value is off this side. The test for i == 0
                // has to come first, because i is unsigned and i - 1 would wrap around.
                if (i == 0 || !on(values[i - 1])) {
                    runs.push_back(0);
                    // Only a run that holds the newest value is still open. Without this flag,
                    // runs[0] could not be told from a completed run.
                    if (i == 0) currentRun = true;
                }
                // The list is never empty here: the first value on this side has no neighbour on
                // it and so has just pushed an entry. Values 3 3 0 2 at 1.5 give the runs 2, 1
                // above.
                ++runs.back();
            }
            const RunSide& s = side > 0 ? r.above : r.below;
            // The "State" window's count: rows from the newest while on this side.
            int state = 0;
            // Counted straight from the values and not taken from runs[0], which gives a second,
            // independent route to the current length. The size check stops the walk when the
            // whole history is on one side.
            while (state < static_cast<int>(values.size()) &&
                   on(values[static_cast<size_t>(state)]))
                ++state;
            EXPECT_EQ(s.current, state);
            EXPECT_EQ(s.runs, static_cast<int>(runs.size()));
            EXPECT_EQ(s.draws, onSide);
            int longest = 0, reached = 0, wentOn = 0;
            for (size_t k = 0; k < runs.size(); ++k) {
                longest = std::max(longest, runs[k]);
                // The current run counts for the longest, taken just above, but must not be
                // compared with itself, or reached would be one too high.
                if (k == 0 && currentRun) continue;
                // Without state > 0 each run would pass as reaching a length of 0. Example: 3 0 3
                // 3 0 3 at 1.5 has a current run of 1 above and earlier runs of 2 and 1, so
                // reached is 2 and wentOn is 1.
                if (state > 0 && runs[k] >= state) ++reached;
                if (state > 0 && runs[k] >= state + 1) ++wentOn;
            }
            EXPECT_EQ(s.longest, longest);
            EXPECT_EQ(s.reachedCurrent, reached);
            EXPECT_EQ(s.wentOn, wentOn);
        }
    }
}

// --- Texts as the "State" windows read them -------------------------------

TEST(RunReportTest, Thresholds) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Blanks around the number, a sign and an exponent are accepted. A decimal comma, trailing
    // letters, and the words nan and inf are refused, though the last two name floating-point
    // values.
    const Case cases[] = {
        {"0.5", 0.5},
        {"18.5", 18.5},
        {" 150\t", 150},
        {"+2", 2},
        {"-1", -1},
        {"1e1", 10},
        {"", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"1.5x", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("threshold '") + c.text + "'");
        EXPECT_EQ(ReadThreshold(c.text), c.value);
        // One valid integer cell, so that the status can depend on the threshold alone.
        const std::vector<std::string_view> cells = {"5"};
        const RunReport report = ComputeRunReport(cells, c.text);
        EXPECT_EQ(report.status,
                  c.value ? RunReport::Status::Ok : RunReport::Status::ThresholdNotNumber);
    }
}

TEST(RunReportTest, ARefusedThresholdSaysWhyAndThatNoRunIsCounted) {
    struct Case {
        const char* name;
        const char* text;
        // Empty when the threshold is accepted; the check on the report's status below relies on
        // this.
        const char* why;
    };
    // The text is quoted without its outer blanks, and blanks alone count as empty. A single comma
    // gets its corrected form, 1,5 to 1.5; with two commas the general wording is used.
    const Case cases[] = {
        {"a number", " 18.5 ", ""},
        {"empty", "", "No threshold: type a number such as 18 or 18.5; no run is counted (\"N\")."},
        {"spaces only", " \t",
         "No threshold: type a number such as 18 or 18.5; no run is counted (\"N\")."},
        {"a comma", " 1,5 ",
         "\"1,5\" is no number: write it with a point, 1.5; no run is counted (\"N\")."},
        {"letters", "abc",
         "\"abc\" is no number: a threshold is a number such as 18 or 18.5; no run is "
         "counted (\"N\")."},
        {"two commas", "1,5,3",
         "\"1,5,3\" is no number: a threshold is a number such as 18 or 18.5; no run is "
         "counted (\"N\")."},
        {"not finite", "inf",
         "\"inf\" is no number: a threshold is a number such as 18 or 18.5; no run is "
         "counted (\"N\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThresholdRefusal(c.text), c.why);
        // Refused exactly when no run is counted.
        const std::vector<std::string_view> cells = {"5"};
        EXPECT_EQ(ComputeRunReport(cells, c.text).status == RunReport::Status::ThresholdNotNumber,
                  !std::string_view(c.why).empty());
    }
}

TEST(RunReportTest, CellsThatHoldNoInteger) {
    struct Case {
        const char* name;
        std::vector<std::string_view> cells;
        const char* threshold;
        RunReport::Status status;
        // Position of the first cell that could not be read, or -1 when no cell is to blame.
        int index;
        std::string message;
    };
    using S = RunReport::Status;
    // Cells are read more strictly than the threshold: a leading blank is refused here. A bad
    // threshold is reported before any cell, so "x" with an empty threshold leaves index -1 and no
    // message.
    const Case cases[] = {
        // The one empty row of a grid that was never filled.
        {"empty cell", {""}, "1", S::NotInteger, 0, "'' is not a valid integer value"},
        {"letters in the second cell",
         {"5", "x", "7"},
         "6",
         S::NotInteger,
         1,
         "'x' is not a valid integer value"},
        {"a space", {"5", " 7"}, "1", S::NotInteger, 1, "' 7' is not a valid integer value"},
        {"a fraction", {"1.5"}, "1", S::NotInteger, 0, "'1.5' is not a valid integer value"},
        {"threshold read first", {"x"}, "", S::ThresholdNotNumber, -1, ""},
        {"signs", {"+5", "-3", "12"}, "0", S::Ok, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunReport r = ComputeRunReport(c.cells, c.threshold);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.notIntegerIndex, c.index);
        EXPECT_EQ(r.message, c.message);
    }
    // Read as integers, the texts give what the values give.
    const std::vector<std::string_view> cells = {"+5", "-3", "12"};
    // Against 0, +5 is a current run of 1 above, -3 ends it and is the one draw below, and 12
    // forms the second run above.
    const RunReport ok = ComputeRunReport(cells, "0");
    EXPECT_EQ(ok.statistics.above.current, 1);
    EXPECT_EQ(ok.statistics.above.runs, 2);
    EXPECT_EQ(ok.statistics.below.draws, 1);
}

// --- The back-test ----------------------------------------------------------

TEST(NextDrawTest, Verdicts) {
    struct Case {
        const char* name;
        std::vector<long long> newestFirst;
        double threshold;
        long long next;
        NextDraw verdict;
    };
    // The newest value sets the side, and next must lie strictly on that side to continue the run.
    // With 5 at threshold 1, a next of 6 continues and a next of 1 breaks. When the newest value
    // equals the threshold there is no run to judge, whatever comes next.
    const Case cases[] = {
        {"no draws", {}, 1, 5, NextDraw::NoRun},
        {"newest equal to the threshold", {1, 5}, 1, 5, NextDraw::NoRun},
        {"above goes on", {5, 0}, 1, 6, NextDraw::Continued},
        {"above breaks below", {5}, 1, 0, NextDraw::Broke},
        {"above breaks on equal", {5}, 1, 1, NextDraw::Broke},
        {"below goes on", {0, 0}, 0.5, 0, NextDraw::Continued},
        {"below breaks", {0}, 0.5, 1, NextDraw::Broke},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextDrawVerdict(c.newestFirst, c.threshold, c.next), c.verdict);
    }
}

}  // namespace
}  // namespace analyzer::stats
