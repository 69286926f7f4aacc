/*
 * Splits a newest-first series of values into maximal runs above and below a threshold, and
 * measures the run at the newest draw against the earlier ones. ComputeRunReport is the way in
 * from texts: it reads the threshold, then the cells, and hands the numbers to
 * ComputeRunStatistics only when all of them parse. That function and NextDrawVerdict both decide
 * sides through SideOf, so they agree on what a value equal to the threshold means.
 */
#include "analyzer/stats/runstats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/textfile.h"

namespace analyzer::stats {
namespace {

// +1 above, -1 below, 0 equal: compared as real numbers, as "State" does.
int SideOf(long long value, double threshold) {
    const double v = static_cast<double>(value);
    return v > threshold ? 1 : v < threshold ? -1 : 0;
}

// Works out the ratios once the pass has settled the counts. A ratio is set only when its divisor
// is above 0, so an empty one means there was nothing to divide by.
void Finish(RunSide& side, int draws, long long totalLength) {
    if (side.runs > 0) side.averageLength = static_cast<double>(totalLength) / side.runs;
    if (side.reachedCurrent > 0)
        side.wentOnShare = static_cast<double>(side.wentOn) / side.reachedCurrent;
    if (draws > 0) side.share = static_cast<double>(side.draws) / draws;
}

}  // namespace

// Traced for 180, 175, 120, 200 against 150: the runs are 2 above, 1 below, 1 above. The above
// side gets current 2, average 3 / 2 = 1.5 and share 3 / 4; its older run of 1 is shorter than 2,
// so reachedCurrent stays 0.
RunStatistics ComputeRunStatistics(std::span<const long long> newestFirst, double threshold) {
    RunStatistics r;
    const int draws = static_cast<int>(newestFirst.size());
    r.draws = draws;
    long long totalLength[2] = {0, 0};  // below, above
    auto sideStats = [&](int side) -> RunSide& { return side > 0 ? r.above : r.below; };

    // One pass over the maximal runs, newest first; the first run seen is
    // the current one when it starts at the newest draw.
    int i = 0;
    while (i < draws) {
        const int side = SideOf(newestFirst[static_cast<size_t>(i)], threshold);
        int end = i + 1;
        while (end < draws && SideOf(newestFirst[static_cast<size_t>(end)], threshold) == side)
            ++end;
        const int length = end - i;
        // A stretch equal to the threshold adds to no side, yet it has already parted the runs
        // around it. Standing at the newest draw, it leaves both current runs at 0.
        if (side != 0) {
            RunSide& s = sideStats(side);
            // Walking from the newest draw makes current known before an earlier run is compared
            // with it, and the else keeps the current run out of its own comparison. With current
            // 2, earlier runs of 1, 2 and 4 give reachedCurrent 2 and wentOn 1.
            if (i == 0) {
                s.current = length;
            } else if (s.current > 0) {
                if (length >= s.current) ++s.reachedCurrent;
                if (length > s.current) ++s.wentOn;
            }
            ++s.runs;
            s.longest = std::max(s.longest, length);
            s.draws += length;
            totalLength[side > 0 ? 1 : 0] += length;
        }
        i = end;
    }
    Finish(r.below, draws, totalLength[0]);
    Finish(r.above, draws, totalLength[1]);
    return r;
}

std::optional<double> ReadThreshold(std::string_view text) {
    text = common::TrimControlAndSpace(text);
    // from_chars accepts a minus sign but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "1,5" stops at the comma and is refused. isfinite
    // turns away "inf" and "nan", which from_chars does read.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string ThresholdRefusal(std::string_view text) {
    if (ReadThreshold(text)) return {};
    constexpr std::string_view kNoRun = "; no run is counted (\"N\").";
    const std::string_view typed = common::TrimControlAndSpace(text);
    if (typed.empty())
        return "No threshold: type a number such as 18 or 18.5" + std::string(kNoRun);
    std::string withPoint(typed);
    // Tries commas as decimal points: "18,5" becomes "18.5", which reads, so the message can offer
    // it. "1,2,3" still fails and gets the general message.
    std::replace(withPoint.begin(), withPoint.end(), ',', '.');
    if (ReadThreshold(withPoint))
        return std::string("\"").append(typed) + "\" is no number: write it with a point, " +
               withPoint + std::string(kNoRun);
    return std::string("\"").append(typed) +
           "\" is no number: a threshold is a number such as 18 or 18.5" + std::string(kNoRun);
}

std::optional<long long> ReadCellInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too large for long long set an error, and "18.5" stops at the point; both give
    // nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string NotIntegerMessage(std::string_view cellText) {
    return std::string("'").append(cellText) + "' is not a valid integer value";
}

RunReport ComputeRunReport(std::span<const std::string_view> cellsNewestFirst,
                           std::string_view thresholdText) {
    RunReport report;
    const std::optional<double> threshold = ReadThreshold(thresholdText);
    if (!threshold) {
        report.status = RunReport::Status::ThresholdNotNumber;
        return report;
    }
    std::vector<long long> values(cellsNewestFirst.size());
    for (size_t i = 0; i < cellsNewestFirst.size(); ++i) {
        const std::optional<long long> v = ReadCellInteger(cellsNewestFirst[i]);
        if (!v) {
            // The first unreadable cell ends the reading, and statistics keeps its defaults.
            report.status = RunReport::Status::NotInteger;
            report.notIntegerIndex = static_cast<int>(i);
            report.message = NotIntegerMessage(cellsNewestFirst[i]);
            return report;
        }
        values[i] = *v;
    }
    report.statistics = ComputeRunStatistics(values, *threshold);
    return report;
}

NextDraw NextDrawVerdict(std::span<const long long> newestFirst, double threshold,
                         long long nextValue) {
    if (newestFirst.empty()) return NextDraw::NoRun;
    const int side = SideOf(newestFirst.front(), threshold);
    if (side == 0) return NextDraw::NoRun;
    // side is 1 or -1 here, so a next value equal to the threshold (side 0) cannot match and gives
    // Broke.
    return SideOf(nextValue, threshold) == side ? NextDraw::Continued : NextDraw::Broke;
}

}  // namespace analyzer::stats
