/*
 * Counts how often single numbers, pairs and triples occur in a draw history and sets each count
 * beside its fair-draw expectation. The three public functions pass each draw through NumbersOf,
 * which turns it into a set of distinct, in-range numbers in ascending order, so the counting
 * loops can index their tables without bounds checks. The functions share no state: each fills its
 * own tables in one walk over the draws and then reads them out into rows.
 */
#include "analyzer/stats/numberstats.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace analyzer::stats {
namespace {

// A set of numbers 1..255 as bits, for the numbers of one draw.
class NumberSet {
  public:
    // Word x / 64 holds the number at bit x % 64, so 70 sets bit 6 of word 1. Four words cover all
    // 256 byte values, so no byte can index past the array. The one is 64 bits wide because
    // shifting a 32-bit int that far is undefined.
    void Add(std::uint8_t x) { words_[x / 64] |= std::uint64_t{1} << (x % 64); }
    // Calls f(x) for every number x in the set, ascending.
    template <typename F>
    void ForEach(F f) const {
        for (int w = 0; w < 4; ++w) {
            // countr_zero finds the lowest set bit and bits & (bits - 1) clears it, so the loop
            // runs once per number held, not 64 times a word. The pair and triple counts rely on
            // the ascending order this gives.
            for (std::uint64_t bits = words_[static_cast<size_t>(w)]; bits != 0; bits &= bits - 1)
                f(64 * w + std::countr_zero(bits));
        }
    }

  private:
    std::array<std::uint64_t, 4> words_{};
};

// The numbers of 1..highest that a draw holds: a number out of range is
// left out, a number given twice is there once.
NumberSet NumbersOf(const DrawRecord& draw, int highest) {
    NumberSet set;
    for (const std::uint8_t v : draw.numbers) {
        if (v >= 1 && v <= highest) set.Add(v);
    }
    return set;
}

double HitRate(const Game& game) {
    return static_cast<double>(game.drawn) / game.highest;
}

}  // namespace

NumberStatistics ComputeNumberStatistics(std::span<const DrawRecord> newestFirst, int recentCount,
                                         const Game& game) {
    NumberStatistics s;
    const int draws = static_cast<int>(newestFirst.size());
    const int n = game.highest;
    s.draws = draws;
    s.recentDraws = std::clamp(recentCount, 0, draws);
    // 1000 draws of 6 of 52 give sqrt(1000 x 6/52 x 46/52), about 10.1.
    s.hitsStandardDeviation = std::sqrt(draws * HitRate(game) * (1 - HitRate(game)));

    // Per number, while walking from the newest draw to the oldest: the index
    // of its newest hit, of the hit seen last (the oldest so far), and the
    // longest gap between two hits.
    const auto slots = static_cast<size_t>(n) + 1;
    // Slot 0 stays unused, so that a number is its own index.
    std::vector<int> hits(slots), recent(slots), newestHit(slots), oldestHit(slots),
        longestGap(slots);
    for (int i = 0; i < draws; ++i) {
        const bool isRecent = i < s.recentDraws;
        NumbersOf(newestFirst[static_cast<size_t>(i)], n).ForEach([&](int x) {
            const auto at = static_cast<size_t>(x);
            // hits still excludes this draw, so 0 marks the newest hit; it may be raised only
            // after this test.
            if (hits[at] == 0) {
                newestHit[at] = i;
            } else {
                // Hits at indices 2 and 5 have draws 3 and 4 between them: 5 - 2 - 1 = 2.
                // oldestHit must still hold the previous hit here, so it is overwritten only
                // afterwards.
                longestGap[at] = std::max(longestGap[at], i - oldestHit[at] - 1);
            }
            oldestHit[at] = i;
            ++hits[at];
            if (isRecent) ++recent[at];
        });
    }

    s.rows.resize(static_cast<size_t>(n));
    for (int x = 1; x <= n; ++x) {
        const auto at = static_cast<size_t>(x);
        NumberRow& row = s.rows[at - 1];
        row.number = x;
        row.hits = hits[at];
        row.expectedHits = draws * HitRate(game);
        row.recentHits = recent[at];
        // Without hits, currentSkip, averageSkip and lastDraw stay empty, and the division by hits
        // below is not reached.
        if (hits[at] == 0) {
            row.longestSkip = draws;
            continue;
        }
        const int before = draws - 1 - oldestHit[at];  // the draws before its first hit
        row.currentSkip = newestHit[at];
        // From the newest hit back, a draw is either a hit or part of a completed skip, so taking
        // off the hits leaves the summed skips. For 10 draws with hits at 2 and 5 this is (10 - 2
        // - 2) / 2 = 3, the mean of the gap of 2 and the 4 draws before the first hit.
        row.averageSkip = static_cast<double>(draws - newestHit[at] - hits[at]) / hits[at];
        row.longestSkip = std::max({longestGap[at], before, newestHit[at]});
        row.lastDraw = newestHit[at];
        const DrawRecord& last = newestFirst[static_cast<size_t>(newestHit[at])];
        // The row copies both texts into its own strings, so it does not depend on the history's
        // views afterwards.
        row.lastDrawNumber = last.drawNumber;
        row.lastDate = last.date;
    }
    return s;
}

std::vector<PairRow> TopPairs(std::span<const DrawRecord> newestFirst, int limit,
                              const Game& game) {
    // counts[a * (n + 1) + b] for a < b; one pass, one table.
    const int n = game.highest;
    const auto width = static_cast<size_t>(n) + 1;
    std::vector<int> counts(width * width);
    std::vector<int> held;
    for (const DrawRecord& draw : newestFirst) {
        held.clear();
        NumbersOf(draw, n).ForEach([&](int x) { held.push_back(x); });
        // held is ascending and free of duplicates, so i < j gives a < b and a pair has just one
        // cell. A draw of six numbers adds 15 pairs.
        for (size_t i = 0; i < held.size(); ++i) {
            for (size_t j = i + 1; j < held.size(); ++j)
                ++counts[static_cast<size_t>(held[i]) * width + static_cast<size_t>(held[j])];
        }
    }

    // Converting to double first keeps the product out of integer arithmetic. 1000 draws of 6 of
    // 52 give 1000 x 30 / 2652, about 11.3.
    const double expected = static_cast<double>(newestFirst.size()) * game.drawn *
                            (game.drawn - 1) / (static_cast<double>(n) * (n - 1));
    std::vector<PairRow> pairs;
    for (int a = 1; a <= n; ++a) {
        for (int b = a + 1; b <= n; ++b) {
            const int count = counts[static_cast<size_t>(a) * width + static_cast<size_t>(b)];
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
    // partial_sort orders only the first keep rows; the rest stand in no given order and are cut
    // off.
    pairs.resize(keep);
    return pairs;
}

std::vector<TripleRow> TopTriples(std::span<const DrawRecord> newestFirst, int limit,
                                  const Game& game) {
    // counts[(a * (n + 1) + b) * (n + 1) + c] for a < b < c: 531,441 ints
    // for 80 numbers, one pass.
    const int n = game.highest;
    const int k = game.drawn;
    // Fewer than three numbers make no triple, and for n below 3 the divisor n(n - 1)(n - 2) could
    // be 0.
    if (k < 3 || n < 3) return {};
    const auto width = static_cast<size_t>(n) + 1;
    std::vector<int> counts(width * width * width);
    std::vector<size_t> held;
    for (const DrawRecord& draw : newestFirst) {
        held.clear();
        NumbersOf(draw, n).ForEach([&](int x) { held.push_back(static_cast<size_t>(x)); });
        for (size_t i = 0; i < held.size(); ++i) {
            for (size_t j = i + 1; j < held.size(); ++j) {
                // The part of the index fixed by the first two numbers is worked out once; the
                // inner loop only adds the third.
                const size_t ij = (held[i] * width + held[j]) * width;
                for (size_t l = j + 1; l < held.size(); ++l)
                    ++counts[ij + held[l]];
            }
        }
    }

    const double expected = static_cast<double>(newestFirst.size()) * k * (k - 1) * (k - 2) /
                            (static_cast<double>(n) * (n - 1) * (n - 2));
    std::vector<TripleRow> triples;
    for (int a = 1; a <= n; ++a) {
        for (int b = a + 1; b <= n; ++b) {
            for (int c = b + 1; c <= n; ++c) {
                const int count =
                    counts[(static_cast<size_t>(a) * width + static_cast<size_t>(b)) * width +
                           static_cast<size_t>(c)];
                if (count > 0) triples.push_back({a, b, c, count, expected});
            }
        }
    }
    // A negative limit becomes 0 before the cast, which would otherwise turn it into a huge size.
    const size_t keep = std::min(triples.size(), static_cast<size_t>(std::max(limit, 0)));
    std::partial_sort(triples.begin(), triples.begin() + static_cast<std::ptrdiff_t>(keep),
                      triples.end(), [](const TripleRow& l, const TripleRow& r) {
                          if (l.count != r.count) return l.count > r.count;
                          if (l.first != r.first) return l.first < r.first;
                          if (l.second != r.second) return l.second < r.second;
                          return l.third < r.third;
                      });
    triples.resize(keep);
    return triples;
}

}  // namespace analyzer::stats
