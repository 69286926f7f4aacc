// Exact distributions of the per-draw measures under fair draws, and a
// chi-square test of observed values against them.
//
// A draw of the game k of n is one of the C(n, k) sets of k numbers, all
// equally likely. Each distribution is found by counting those sets (closed
// counts and a dynamic programme, never sampling) and is held as exact
// integer counts; probabilities are the counts divided by C(n, k). Every
// function is generic in the game, so a small game (3 of 10) can be checked
// against brute-force enumeration through the same code as 6 of 52.
//
// Example:
//     const GameDistributions& d = ExactDistributions(common::DravixGame());  // computed once per
//     run d.sum.Mean();                    // 159 d.sum.Probability(159); std::vector<int> sums =
//     ...;     // the "Sum" of every draw of the history const ChiSquareResult fit =
//     ChiSquareTest(d.sum, sums);
//     // fit.statistic, fit.degreesOfFreedom, fit.pValue (nothing: too few
//     // values for a test)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analyzer/stats/bands.h"

namespace analyzer::stats {

// C(n, k), exact. Throws std::overflow_error when it does not fit in 64 bits.
std::uint64_t Choose(int n, int k);

// The law of an integer measure: ways[i] of the `total` equally likely
// outcomes give the value firstValue + i. Values outside
// [firstValue, LastValue()] have probability 0.
struct Distribution {
    int firstValue = 0;
    std::vector<std::uint64_t> ways;
    std::uint64_t total = 0;

    int LastValue() const { return firstValue + static_cast<int>(ways.size()) - 1; }
    std::uint64_t Ways(int value) const;
    double Probability(int value) const;
    double Mean() const;
    double Variance() const;
};

// The game must have 1 <= k <= n <= 255 (numbers are bytes) and C(n, j) must
// fit in 64 bits for every j <= k; otherwise these throw
// std::invalid_argument (or std::overflow_error).

// The sum of the k numbers.
Distribution SumDistribution(const Game& game);
// The spread: the largest number minus the smallest ("Max-Min").
Distribution SpreadDistribution(const Game& game);
// The smallest of the k numbers: C(n - m, k - 1) ways for m = 1..n - k + 1.
Distribution MinDistribution(const Game& game);
// The largest: C(M - 1, k - 1) ways for M = k..n.
Distribution MaxDistribution(const Game& game);
// How many of the k numbers are odd.
Distribution OddCountDistribution(const Game& game);
// How many of the k numbers lie in the band (bounds within 1..n).
Distribution BandCountDistribution(const Game& game, Band band);
// How many numbers a draw shares with the draw before it ("Prev"). The two
// draws are independent, so this is the law of the overlap of a fair draw
// with any one fixed set of k numbers: total is C(n, k). The oldest draw of
// a history has no draw before it (its "Prev" reads 0): leave it out of the
// values compared with this law.
Distribution SharedWithPreviousDistribution(const Game& game);

// The distributions of a game that the charts compare with the history.
struct GameDistributions {
    Distribution sum;
    Distribution spread;
    Distribution min;
    Distribution max;
    Distribution oddCount;
    std::array<Distribution, 3> bandCount;  // the bands of Thirds(game), in order
    Distribution sharedWithPrevious;
};

// Computed on the first call for a game, once per program run, and kept;
// safe to call from any thread. 20 of 80 (3.5e18 draws) takes a few
// milliseconds: everything is counted, nothing enumerated.
const GameDistributions& ExactDistributions(const Game& game);

// The histogram of observed values on a distribution's values:
// counts[i] values equal firstValue + i. Values the distribution cannot give
// are counted apart in `impossible`.
struct ObservedCounts {
    std::vector<int> counts;
    int observations = 0;  // values counted in `counts`
    int impossible = 0;
};

ObservedCounts CountObserved(const Distribution& expected, std::span<const int> observedValues);

// Pearson's chi-square test of observed values against a distribution.
//
// Bins are the distribution's values in ascending order. Bins whose
// expected count (values x probability) is small make the statistic
// unreliable, so neighbouring bins are pooled: walking up from the lowest
// value, bins are added to a group until its expected count reaches
// minExpected (5 by default, the usual rule), then a new group starts. A
// last group that stays below minExpected (the upper tail) joins the group
// before it. So the sparse tails on both ends are pooled with their
// neighbours, and well-filled bins stay alone.
//
// An observed value that the distribution cannot give at all (a sum of 400
// from a draw file with a number out of range, say) says nothing about
// fairness; it is left out of the test and counted in `impossible`, so the
// caller can say so beside the result.
struct ChiSquareResult {
    double statistic = 0;
    int degreesOfFreedom = 0;      // groups - 1
    std::optional<double> pValue;  // nothing when fewer than two groups remain
    int observations = 0;          // values tested
    int impossible = 0;            // values left out
    int groups = 0;                // bins after pooling
};

ChiSquareResult ChiSquareTest(const Distribution& expected, std::span<const int> observedValues,
                              double minExpected = 5.0);

}  // namespace analyzer::stats
