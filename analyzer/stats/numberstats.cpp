#include "analyzer/stats/numberstats.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace analyzer::stats {
namespace {

// The numbers of 1..52 that a draw holds, as bits 1 to 52: a number out of
// range is left out, a number given twice sets its bit once.
std::uint64_t NumberMask(const DrawRecord& draw) {
    std::uint64_t mask = 0;
    for (const std::uint8_t v : draw.numbers) {
        if (v >= 1 && v <= kHighestNumber) mask |= std::uint64_t{1} << v;
    }
    return mask;
}

// Calls f(x) for every number x whose bit is set, ascending.
template <typename F>
void ForEachNumber(std::uint64_t mask, F f) {
    while (mask != 0) {
        f(std::countr_zero(mask));
        mask &= mask - 1;
    }
}

constexpr double kHitRate = static_cast<double>(kNumbersPerDraw) / kHighestNumber;

}  // namespace

NumberStatistics ComputeNumberStatistics(std::span<const DrawRecord> newestFirst, int recentCount) {
    NumberStatistics s;
    const int draws = static_cast<int>(newestFirst.size());
    s.draws = draws;
    s.recentDraws = std::clamp(recentCount, 0, draws);
    s.hitsStandardDeviation = std::sqrt(draws * kHitRate * (1 - kHitRate));

    // Per number, while walking from the newest draw to the oldest: the index
    // of its newest hit, of the hit seen last (the oldest so far), and the
    // longest gap between two hits.
    std::array<int, kHighestNumber + 1> hits{};
    std::array<int, kHighestNumber + 1> recent{};
    std::array<int, kHighestNumber + 1> newestHit{};
    std::array<int, kHighestNumber + 1> oldestHit{};
    std::array<int, kHighestNumber + 1> longestGap{};
    for (int i = 0; i < draws; ++i) {
        const bool isRecent = i < s.recentDraws;
        ForEachNumber(NumberMask(newestFirst[static_cast<size_t>(i)]), [&](int x) {
            if (hits[x] == 0) {
                newestHit[x] = i;
            } else {
                longestGap[x] = std::max(longestGap[x], i - oldestHit[x] - 1);
            }
            oldestHit[x] = i;
            ++hits[x];
            if (isRecent) ++recent[x];
        });
    }

    for (int x = 1; x <= kHighestNumber; ++x) {
        NumberRow& row = s.rows[static_cast<size_t>(x - 1)];
        row.number = x;
        row.hits = hits[x];
        row.expectedHits = draws * kHitRate;
        row.recentHits = recent[x];
        if (hits[x] == 0) {
            row.longestSkip = draws;
            continue;
        }
        const int before = draws - 1 - oldestHit[x];  // the draws before its first hit
        row.currentSkip = newestHit[x];
        row.averageSkip = static_cast<double>(draws - newestHit[x] - hits[x]) / hits[x];
        row.longestSkip = std::max({longestGap[x], before, newestHit[x]});
        row.lastDraw = newestHit[x];
        const DrawRecord& last = newestFirst[static_cast<size_t>(newestHit[x])];
        row.lastDrawNumber = last.drawNumber;
        row.lastDate = last.date;
    }
    return s;
}

std::vector<PairRow> TopPairs(std::span<const DrawRecord> newestFirst, int limit) {
    // counts[a][b] for a < b; one pass, a fixed table.
    std::array<std::array<int, kHighestNumber + 1>, kHighestNumber + 1> counts{};
    for (const DrawRecord& draw : newestFirst) {
        std::array<int, kNumbersPerDraw> held{};
        int n = 0;
        ForEachNumber(NumberMask(draw), [&](int x) { held[static_cast<size_t>(n++)] = x; });
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j)
                ++counts[static_cast<size_t>(held[static_cast<size_t>(i)])]
                        [static_cast<size_t>(held[static_cast<size_t>(j)])];
        }
    }

    const double expected = static_cast<double>(newestFirst.size()) * kNumbersPerDraw *
                            (kNumbersPerDraw - 1) / (kHighestNumber * (kHighestNumber - 1));
    std::vector<PairRow> pairs;
    for (int a = 1; a <= kHighestNumber; ++a) {
        for (int b = a + 1; b <= kHighestNumber; ++b) {
            const int count = counts[static_cast<size_t>(a)][static_cast<size_t>(b)];
            if (count > 0) pairs.push_back({a, b, count, expected});
        }
    }
    // Ties are ordered by (first, second), so the rows never depend on how
    // the sort runs.
    const size_t keep = std::min(pairs.size(), static_cast<size_t>(std::max(limit, 0)));
    std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(keep), pairs.end(),
                      [](const PairRow& l, const PairRow& r) {
                          if (l.count != r.count) return l.count > r.count;
                          if (l.first != r.first) return l.first < r.first;
                          return l.second < r.second;
                      });
    pairs.resize(keep);
    return pairs;
}

}  // namespace analyzer::stats
