#include "analyzer/stats/distributions.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <map>
#include <mutex>
#include <numeric>
#include <stdexcept>

namespace analyzer::stats {
namespace {

std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw std::overflow_error("count does not fit in 64 bits");
    return product;
}

void CheckGame(const Game& game) {
    if (game.drawn < 1 || game.drawn > game.highest || game.highest > 255)
        throw std::invalid_argument("a game needs 1 <= k <= n <= 255");
    for (int j = 0; j <= game.drawn; ++j)
        Choose(game.highest, j);  // throws when a count of the game overflows
}

// The ways to draw k of n numbers of which s are among K marked ones, for
// every possible s: C(K, s) x C(n - K, k - s). Each term is at most C(n, k).
Distribution Hypergeometric(int n, int marked, int k) {
    Distribution d;
    d.firstValue = std::max(0, k - (n - marked));
    const int last = std::min(k, marked);
    for (int s = d.firstValue; s <= last; ++s)
        d.ways.push_back(Multiply(Choose(marked, s), Choose(n - marked, k - s)));
    d.total = Choose(n, k);
    return d;
}

}  // namespace

std::uint64_t Choose(int n, int k) {
    if (n < 0 || k < 0 || k > n) return 0;
    k = std::min(k, n - k);
    // C(n, j) = C(n, j - 1) x (n - j + 1) / j. Dividing both factors by their
    // common divisors first keeps every step exact and the product as small
    // as the result allows: after r / g and j / g, j / g is prime to r / g,
    // so it divides n - j + 1.
    std::uint64_t r = 1;
    for (int j = 1; j <= k; ++j) {
        const std::uint64_t uj = static_cast<std::uint64_t>(j);
        const std::uint64_t g = std::gcd(r, uj);
        r = Multiply(r / g, static_cast<std::uint64_t>(n - j + 1) / (uj / g));
    }
    return r;
}

std::uint64_t Distribution::Ways(int value) const {
    if (value < firstValue || value > LastValue()) return 0;
    return ways[static_cast<size_t>(value - firstValue)];
}

double Distribution::Probability(int value) const {
    return total == 0 ? 0.0 : static_cast<double>(Ways(value)) / static_cast<double>(total);
}

double Distribution::Mean() const {
    if (total == 0) return 0;
    long double sum = 0;
    for (size_t i = 0; i < ways.size(); ++i)
        sum += static_cast<long double>(ways[i]) * (firstValue + static_cast<long double>(i));
    return static_cast<double>(sum / static_cast<long double>(total));
}

double Distribution::Variance() const {
    if (total == 0) return 0;
    const long double mean = Mean();
    long double sum = 0;
    for (size_t i = 0; i < ways.size(); ++i) {
        const long double delta = firstValue + static_cast<long double>(i) - mean;
        sum += static_cast<long double>(ways[i]) * delta * delta;
    }
    return static_cast<double>(sum / static_cast<long double>(total));
}

Distribution SumDistribution(const Game& game) {
    CheckGame(game);
    const int k = game.drawn;
    const int n = game.highest;
    const int lowest = k * (k + 1) / 2;           // 1 + 2 + ... + k
    const int highest = k * (2 * n - k + 1) / 2;  // (n - k + 1) + ... + n
    // ways[j][s]: the sets of j numbers among those taken so far with sum s.
    // Taking the numbers 1 to n one at a time, and j downwards so each
    // number joins a set at most once.
    const size_t width = static_cast<size_t>(highest) + 1;
    std::vector<std::uint64_t> ways(static_cast<size_t>(k + 1) * width, 0);
    auto at = [&](int j, int s) -> std::uint64_t& {
        return ways[static_cast<size_t>(j) * width + static_cast<size_t>(s)];
    };
    at(0, 0) = 1;
    for (int x = 1; x <= n; ++x) {
        for (int j = std::min(x, k); j >= 1; --j) {
            for (int s = highest; s >= x; --s)
                at(j, s) += at(j - 1, s - x);  // at most C(n, j): fits, CheckGame saw to it
        }
    }
    Distribution d;
    d.firstValue = lowest;
    for (int s = lowest; s <= highest; ++s)
        d.ways.push_back(at(k, s));
    d.total = Choose(n, k);
    return d;
}

Distribution SpreadDistribution(const Game& game) {
    CheckGame(game);
    const int k = game.drawn;
    const int n = game.highest;
    Distribution d;
    d.total = Choose(n, k);
    if (k == 1) {  // one number: the spread is always 0
        d.ways = {static_cast<std::uint64_t>(n)};
        return d;
    }
    // Spread s: the smallest number m can be 1 to n - s, the largest is
    // m + s, and the other k - 2 are any of the s - 1 numbers between them.
    d.firstValue = k - 1;
    for (int s = k - 1; s <= n - 1; ++s)
        d.ways.push_back(Multiply(static_cast<std::uint64_t>(n - s), Choose(s - 1, k - 2)));
    return d;
}

Distribution MinDistribution(const Game& game) {
    CheckGame(game);
    const int k = game.drawn;
    const int n = game.highest;
    Distribution d;
    d.total = Choose(n, k);
    // The smallest is m: the other k - 1 are any of the n - m above it.
    d.firstValue = 1;
    for (int m = 1; m <= n - k + 1; ++m)
        d.ways.push_back(Choose(n - m, k - 1));
    return d;
}

Distribution MaxDistribution(const Game& game) {
    CheckGame(game);
    const int k = game.drawn;
    const int n = game.highest;
    Distribution d;
    d.total = Choose(n, k);
    // The largest is M: the other k - 1 are any of the M - 1 below it.
    d.firstValue = k;
    for (int m = k; m <= n; ++m)
        d.ways.push_back(Choose(m - 1, k - 1));
    return d;
}

Distribution OddCountDistribution(const Game& game) {
    CheckGame(game);
    return Hypergeometric(game.highest, (game.highest + 1) / 2, game.drawn);
}

Distribution BandCountDistribution(const Game& game, Band band) {
    CheckGame(game);
    if (band.low < 1 || band.low > band.high || band.high > game.highest)
        throw std::invalid_argument("a band must lie within the game's numbers");
    return Hypergeometric(game.highest, band.high - band.low + 1, game.drawn);
}

Distribution SharedWithPreviousDistribution(const Game& game) {
    CheckGame(game);
    return Hypergeometric(game.highest, game.drawn, game.drawn);
}

const GameDistributions& ExactDistributions(const Game& game) {
    // One entry per game asked for, built under the lock and never moved
    // (std::map keeps its nodes where they are).
    static std::mutex lock;
    static std::map<std::pair<int, int>, GameDistributions> computed;
    const std::lock_guard<std::mutex> hold(lock);
    const auto key = std::pair(game.drawn, game.highest);
    if (const auto found = computed.find(key); found != computed.end()) return found->second;
    GameDistributions d;
    d.sum = SumDistribution(game);
    d.spread = SpreadDistribution(game);
    d.min = MinDistribution(game);
    d.max = MaxDistribution(game);
    d.oddCount = OddCountDistribution(game);
    const std::array<Band, 3> bands = Thirds(game);
    for (size_t b = 0; b < bands.size(); ++b)
        d.bandCount[b] = BandCountDistribution(game, bands[b]);
    d.sharedWithPrevious = SharedWithPreviousDistribution(game);
    return computed.emplace(key, std::move(d)).first->second;
}

ObservedCounts CountObserved(const Distribution& expected, std::span<const int> observedValues) {
    ObservedCounts observed;
    observed.counts.assign(expected.ways.size(), 0);
    for (const int v : observedValues) {
        if (expected.Ways(v) == 0) {
            ++observed.impossible;
            continue;
        }
        ++observed.counts[static_cast<size_t>(v - expected.firstValue)];
        ++observed.observations;
    }
    return observed;
}

ChiSquareResult ChiSquareTest(const Distribution& expected, std::span<const int> observedValues,
                              double minExpected) {
    ChiSquareResult result;
    const ObservedCounts counted = CountObserved(expected, observedValues);
    const std::vector<int>& observed = counted.counts;
    result.observations = counted.observations;
    result.impossible = counted.impossible;
    if (result.observations == 0) return result;

    struct Group {
        double expected = 0;
        double observed = 0;
    };
    std::vector<Group> groups;
    Group open;
    for (size_t i = 0; i < observed.size(); ++i) {
        open.expected += result.observations * (static_cast<double>(expected.ways[i]) /
                                                static_cast<double>(expected.total));
        open.observed += observed[i];
        if (open.expected >= minExpected && open.expected > 0) {
            groups.push_back(open);
            open = Group{};
        }
    }
    if (open.expected > 0 || open.observed > 0) {
        if (groups.empty()) {
            groups.push_back(open);
        } else {
            groups.back().expected += open.expected;
            groups.back().observed += open.observed;
        }
    }

    result.groups = static_cast<int>(groups.size());
    for (const Group& g : groups) {
        const double delta = g.observed - g.expected;
        result.statistic += delta * delta / g.expected;
    }
    result.degreesOfFreedom = result.groups - 1;
    if (result.degreesOfFreedom >= 1) {
        const boost::math::chi_squared_distribution<double> law(result.degreesOfFreedom);
        result.pValue = boost::math::cdf(boost::math::complement(law, result.statistic));
    }
    return result;
}

}  // namespace analyzer::stats
