// Runs of a measure above and below a threshold, over the whole history: the
// figures of the run board, and the back-test's verdict on the next draw.
//
// The values are one measure per draw, newest first, as the grids list them.
// A value counts as the "State" windows count it: above when it is greater
// than the threshold, below when it is less, compared as real numbers; a
// value equal to the threshold is neither, and it ends both runs. A run is a
// maximal stretch of consecutive draws on one side. The current run of a
// side is the run that starts at the newest draw, the very count the "State"
// window shows (0 when the newest draw is not on that side). The history as
// of draw i, as if it were the newest, is newestFirst.subspan(i), and the
// draw after it, for the back-test, is newestFirst[i - 1].
//
// Example:
//     std::vector<long long> sums = {180, 175, 120, 200};  // newest first
//     const RunStatistics r = ComputeRunStatistics(sums, 150.0);
//     // r.above.current == 2, r.below.current == 0, r.above.longest == 2, ...
//     // From the texts of a grid column and a threshold text, as "State" reads them:
//     const RunReport report = ComputeRunReport(cells, "18.5");
//     if (report.status == RunReport::Status::NotInteger) show(report.message);
//
// Each figure is one linear pass; nothing is allocated per draw.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace analyzer::stats {

// The figures of one side (above or below) of the threshold.
struct RunSide {
    int current = 0;  // the run from the newest draw ("State" shows it)
    // Every run of the history counts below, the current one too. Its end is
    // not known yet, but a run is measured back from the newest draw, and
    // under independent draws that length has the same law as any run's. The
    // oldest run, cut by the start of the history, counts as well, for the
    // same reason.
    int runs = 0;
    int longest = 0;
    std::optional<double> averageLength;  // nothing when there is no run
    // The question the board answers: the current run has lasted `current`
    // draws; how did runs that got that far before go on? Earlier runs are
    // all the runs but the current one. Nothing of this when there is no
    // current run (current == 0).
    int reachedCurrent = 0;             // earlier runs of `current` draws or longer
    int wentOn = 0;                     // of those, the ones that lasted at least one draw more
    std::optional<double> wentOnShare;  // wentOn / reachedCurrent; nothing when 0 reached it
    // The draws on this side and their share of all draws: the chance that
    // the next draw is on this side if draws are independent, the rate to
    // hold wentOnShare against. Nothing for a history without draws.
    int draws = 0;
    std::optional<double> share;
};

struct RunStatistics {
    int draws = 0;
    RunSide above;
    RunSide below;
};

RunStatistics ComputeRunStatistics(std::span<const long long> newestFirst, double threshold);

// --- From texts, as the "State" windows read them ----------------------------

// A threshold as the user typed it: codes 0 to 32 trimmed from both ends, an
// optional sign, a decimal number with a point as separator whatever the
// locale (so "0.5" and "18.5", never "1,5"). Nothing when it is no number
// (an empty text included): the "State" window then shows "N".
std::optional<double> ReadThreshold(std::string_view text);

// Why a threshold text is no number, and that no run is counted against it
// (the "N" the "State" window shows); empty when ReadThreshold reads it.
std::string ThresholdRefusal(std::string_view text);

// A cell read as an integer: an optional sign and digits, nothing else (no
// spaces). Nothing when the cell holds no integer.
std::optional<long long> ReadCellInteger(std::string_view text);

// What the "State" windows report for a cell that holds no integer.
std::string NotIntegerMessage(std::string_view cellText);

// The run figures of one column of cells (newest first) against a threshold
// text. The threshold is read first: when it is no number, the figures are
// not computed (status ThresholdNotNumber, shown "N" as in "State"). Then
// every cell is read; the first one from the newest that holds no integer
// gives status NotInteger with its index and the "State" window's message.
// ("State" meets such a cell only when its run reaches it; the board needs
// every cell, so it reports it wherever it stands.)
struct RunReport {
    enum class Status { Ok, ThresholdNotNumber, NotInteger };
    Status status = Status::Ok;
    RunStatistics statistics;  // when Ok
    int notIntegerIndex = -1;  // when NotInteger
    std::string message;       // when NotInteger
};

RunReport ComputeRunReport(std::span<const std::string_view> cellsNewestFirst,
                           std::string_view thresholdText);

// --- The back-test -------------------------------------------------------------

// What the draw after the history did to its current run.
enum class NextDraw {
    NoRun,      // the history's newest draw is on neither side (or there is none)
    Continued,  // the next draw is on the same side as the current run
    Broke,      // it is not (the other side, or equal to the threshold)
};

NextDraw NextDrawVerdict(std::span<const long long> newestFirst, double threshold,
                         long long nextValue);

}  // namespace analyzer::stats
