// Per-number figures of a draw history ("Numbers" window, its "Pairs" tab and
// the frequency chart): how often each number of 1..n came, how long it
// stays away, and the pairs that came together most often, each beside what
// fair draws of the game (k of n) would give.
//
// Example:
//     std::vector<DrawRecord> history = ...;   // newest draw first
//     const NumberStatistics s = ComputeNumberStatistics(history, 20, common::DravixGame());
//     const NumberRow& seven = s.rows[7 - 1];
//     // seven.hits against seven.expectedHits, seven.currentSkip (nothing:
//     // never drawn), seven.lastDrawNumber, ...
//     for (const PairRow& p : TopPairs(history, 100, game))   // at most 100, most frequent first
//         ... p.first, p.second, p.count, p.expected ...
//
// The history is a span of draws in the order of the draw file and the
// grids: index 0 is the newest draw, the last index the oldest. The history
// as of draw i, as if it were the newest, is newestFirst.subspan(i). Every figure
// is one linear pass over it with fixed-size tables; nothing is allocated
// per draw.
//
// A draw may hold a number outside 1..n (a byte 0 to 255) or the same number
// twice (the draw file's line rule refuses both, but these figures take any
// draws). Such a number counts for nothing here, and a number that stands
// twice in one draw counts once: a hit is a draw that holds the number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/stats/bands.h"

namespace analyzer::stats {

// One draw: its numbers as drawn, and the texts of its first two fields.
// The numbers and texts are views; they must outlive the call that reads
// them.
struct DrawRecord {
    std::span<const std::uint8_t> numbers;
    std::string_view drawNumber;
    std::string_view date;
};

// The figures of one number. A "skip" is a stretch of consecutive draws that
// do not hold the number, counted in draws:
// - the current skip is the count of draws newer than the newest draw that
//   holds it (0 when the newest draw holds it); nothing when it never came;
// - the completed skips are the stretches that a hit ended: the draws
//   between two consecutive hits, and the draws before its first (oldest)
//   hit, from the start of the history. Under fair draws the stretch from
//   the start of the history to the first hit has the same law as any other
//   gap (the draws have no memory), so it belongs with them;
// - the average skip is the mean of the completed skips, so it leaves out
//   the current skip, which has not ended yet. With h hits and the newest
//   hit c draws back in a history of D draws it is (D - c - h) / h. Nothing
//   when the number never came. Fair draws give about n/k - 1 (7.67 for 6
//   of 52);
// - the longest skip is the longest of every skip, the current one
//   included, so it is never shorter than the current skip; for a number
//   that never came it is the whole history.
struct NumberRow {
    int number = 0;
    int hits = 0;                    // draws that hold it
    double expectedHits = 0;         // draws x k/n
    int recentHits = 0;              // hits among the newest recentDraws draws
    std::optional<int> currentSkip;  // nothing: never drawn
    std::optional<double> averageSkip;
    int longestSkip = 0;
    std::optional<int> lastDraw;  // index of the newest draw that holds it
    std::string lastDrawNumber;   // that draw's number and date texts;
    std::string lastDate;         // empty when never drawn
};

struct NumberStatistics {
    int draws = 0;
    // The window of the "last N draws": N, or the whole history when it is
    // shorter (and 0 for an N below 1).
    int recentDraws = 0;
    // The spread of a number's hits under fair draws: the standard deviation
    // of a binomial count, sqrt(draws x p x (1 - p)) with p = k/n.
    double hitsStandardDeviation = 0;
    std::vector<NumberRow> rows;  // n of them: rows[x - 1] is number x
};

// The "last N draws" of the "Numbers" window until the user sets another N.
inline constexpr int kDefaultRecentCount = 20;

NumberStatistics ComputeNumberStatistics(std::span<const DrawRecord> newestFirst, int recentCount,
                                         const Game& game);

// A pair of numbers (first < second) and how many draws held both.
struct PairRow {
    int first = 0;
    int second = 0;
    int count = 0;
    // draws x C(n - 2, k - 2) / C(n, k) = draws x k(k - 1) / (n(n - 1)):
    // the mean count of any one pair under fair draws (draws x 30/2652 for 6
    // of 52).
    double expected = 0;
};

// The most frequent pairs, at most `limit`, by count (highest first), ties
// by the first number and then the second (both ascending). Only pairs that
// came at least once are listed: with fewer than `limit` such pairs, fewer
// rows come back.
std::vector<PairRow> TopPairs(std::span<const DrawRecord> newestFirst, int limit, const Game& game);

// Three numbers (first < second < third) and how many draws held all three.
struct TripleRow {
    int first = 0;
    int second = 0;
    int third = 0;
    int count = 0;
    // draws x C(n - 3, k - 3) / C(n, k) = draws x k(k - 1)(k - 2) / (n(n -
    // 1)(n - 2)): the mean count of any one triple under fair draws.
    double expected = 0;
};

// The most frequent triples, at most `limit`, by count (highest first), ties
// by the numbers ascending; only triples that came at least once. A game of
// fewer than three numbers per draw has none.
std::vector<TripleRow> TopTriples(std::span<const DrawRecord> newestFirst, int limit,
                                  const Game& game);

}  // namespace analyzer::stats
