// The exact odds of a filter set: how many of the C(n, k) combinations of
// a game pass it, counted exactly, and the combinations themselves by rank
// (for the generator).
//
// A filter set becomes `Constraints` on the parts of a combination
// (measures.h: Part): for each additive part (a sum over the numbers of a
// weight per number: the sum, the odd count, a band's count or sum, the
// numbers shared with the newest draw) the values it may take, and the
// numbers the smallest and the largest number may be and the spreads they
// may have between them. Every range a measure of the table puts on a part
// is turned into allowed values of that part through the table's own rule
// (MeasureTable::FromPart); ranges on one part meet.
//
// Two exact counts, generic in k and n:
//   - enumeration: every combination, in lexicographic order, with each
//     part's partial value carried down the nested levels (one addition per
//     level and part); the last number is not looped over: the numbers that
//     may end a prefix are one 128-bit set (an AND of one precomputed set
//     per part and partial value), and their count a population count. A
//     prefix that can no longer reach a part's allowed values (its bounds
//     with the fewest and the most the remaining numbers can add) is cut.
//     For 6 of 52 that is about 2.6 million prefixes for 20,358,520
//     combinations.
//   - a dynamic programme over the numbers 1..n in order: its state is how
//     many numbers are chosen and each constrained part's partial value
//     (and the smallest number, while the spread is constrained); the
//     smallest number is the first one chosen and the largest the k-th, so
//     they are checked as they are chosen. A part that the numbers still to
//     come cannot change any more (a band left behind) is checked and
//     dropped from the state, and a state that cannot reach its parts'
//     allowed values is dropped. 20 of 80 (3.5e18 combinations) takes
//     milliseconds for the usual sets.
// Where the programme would need more states than its budget, the count is
// estimated by sampling combinations uniformly, with a 95% interval.
//
//     const Constraints c = MakeConstraints(game, set, newestDraw);
//     const std::optional<PassCount> count = CountPassing(c);  // nothing: cancelled
//     count->passing, count->total, count->estimated
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/filters.h"
#include "analyzer/core/game.h"

namespace analyzer {

class Constraints {
  public:
    // The combinations of k numbers from 1..n, none excluded yet. C(n, j)
    // must fit in 64 bits for j <= min(k, n / 2); n at most 128.
    Constraints(int k, int n);

    int Drawn() const { return k_; }
    int Highest() const { return n_; }

    // An additive part: weight[x] for each number x = 1..n (weight[0] is
    // unused; weights are 0 or more); a combination passes only when the
    // sum of its numbers' weights is a value allows. A part of the same
    // weights as one added before narrows that one.
    void AddAdditive(std::vector<int> weight, const std::function<bool(int)>& allows);
    // The smallest number must be one allows; the largest; the largest less
    // the smallest. Each narrows what an earlier call allowed.
    void RestrictMin(const std::function<bool(int)>& allows);
    void RestrictMax(const std::function<bool(int)>& allows);
    void RestrictSpread(const std::function<bool(int)>& allows);

    // A game's second pool: j numbers of 1..m, or (fromMain) j of the
    // numbers of 1..n that the main combination leaves. The measures are of
    // the main numbers, so each passing main combination passes with every
    // one of the `ways` choices of the second pool.
    struct SecondPool {
        int drawn = 0;    // j; 0: none
        int highest = 0;  // m (n for fromMain)
        bool fromMain = false;
        uint64_t ways = 1;  // C(m, j), or C(n - k, j)
    };
    void SetSecondPool(const SecondPool& pool) { bonus_ = pool; }
    const SecondPool& Bonus() const { return bonus_; }

    // Whether the combination (k different numbers of 1..n, any order)
    // passes: the parts computed directly.
    bool Passes(std::span<const uint8_t> combination) const;

    // What the counts work on: parts that allow every value they can take
    // are left out.
    struct Additive {
        std::vector<int> weight;      // per number 0..n
        std::vector<uint8_t> allows;  // per value 0..maxValue
        int maxValue = 0;             // the sum of the k largest weights
    };
    const std::vector<Additive>& Parts() const { return parts_; }
    // Per number 0..n (per spread 0..n - 1); empty when unconstrained.
    const std::vector<uint8_t>& MinAllows() const { return min_; }
    const std::vector<uint8_t>& MaxAllows() const { return max_; }
    const std::vector<uint8_t>& SpreadAllows() const { return spread_; }

  private:
    void Restrict(std::vector<uint8_t>& mask, int size, int first,
                  const std::function<bool(int)>& allows);

    int k_;
    int n_;
    std::vector<Additive> parts_;
    std::vector<uint8_t> min_;
    std::vector<uint8_t> max_;
    std::vector<uint8_t> spread_;
    SecondPool bonus_;
};

// The choice of the second pool of the given rank (0 <= rank < pool.ways)
// that goes with a main combination, in the lexicographic order of the
// numbers it may take; ascending.
std::vector<uint8_t> BonusOfRank(const Constraints::SecondPool& pool, std::span<const uint8_t> main,
                                 uint64_t rank);

// count x ways, exactly, in decimal digits (it may exceed 64 bits).
std::string TimesText(uint64_t count, uint64_t ways);

// The constraints of a filter set for the game: each range of a measure on
// the measure's part, "Shared with newest" as the additive part of weight 1
// on the numbers of newest (an empty newest: 0 shared for every
// combination); the game's second pool, when it has one.
Constraints MakeConstraints(const Game& game, const FilterSet& set, DrawNumbers newest);

// The least and the greatest value a filter measure takes over the game's
// combinations.
struct ValueSpan {
    int low = 0;
    int high = 0;
};
ValueSpan MeasureSpan(const Game& game, const FilterMeasure& measure);

enum class CountMethod { Enumeration, Dynamic, Sampling };

// What a count may use and tells on the way.
struct CountControl {
    // The exact method CountPassing and PassingCombinations use; by the
    // game's size when not given (kEnumerationLimit).
    std::optional<CountMethod> method;
    // Set from another thread to stop a count: it then gives nothing.
    const std::atomic<bool>* cancel = nullptr;
    // Called now and then with the share done, 0 to 1 (on the counting thread).
    std::function<void(double)> progress;
    // Most states the dynamic programme keeps in one step (four times as
    // many in all steps, for the generator's ranks): 32 bytes each.
    size_t stateBudget = size_t{1} << 20;
    // Combinations drawn for an estimate, and the seed of the draws.
    uint64_t samples = 2'000'000;
    uint64_t sampleSeed = 20240601;

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// Games of at most this many combinations are enumerated; the others are
// counted by the dynamic programme.
inline constexpr uint64_t kEnumerationLimit = 50'000'000;

struct PassCount {
    // Of the main numbers: the combinations of the second pool multiply
    // both (bonusWays; PassingText, TotalText).
    uint64_t passing = 0;  // exact, or the estimate
    uint64_t total = 0;    // C(n, k)
    uint64_t bonusWays = 1;
    CountMethod method = CountMethod::Enumeration;
    bool estimated = false;
    // An estimate's 95% interval of the count (Wilson's score interval).
    double low = 0;
    double high = 0;
    uint64_t samples = 0;
};

// The passing combinations and all of them, second pools included, exact
// in decimal digits.
std::string PassingText(const PassCount& count);
std::string TotalText(const PassCount& count);

// A number of an estimate with the digits its 95% interval supports: the
// digits down to the place of the interval's half-width and one more, in
// the form "2.3130e18" (never fewer than 2 digits; "0" for 0).
std::string EstimateNumber(double value, double halfWidth);
// The estimate, the total and the interval's ends of an estimated count in
// that form, each with the estimate's digits.
struct EstimateTexts {
    std::string passing, total, low, high;
};
EstimateTexts EstimateTextsOf(const PassCount& count);

// The count, by enumeration for games of at most kEnumerationLimit
// combinations, else by the dynamic programme, else (too many states)
// estimated by sampling; nothing when cancelled. control.method, when
// given, picks the method (the programme still falls back to sampling).
std::optional<PassCount> CountPassing(const Constraints& constraints,
                                      const CountControl& control = {});

// The count of the main numbers alone (bonusWays 1).
std::optional<PassCount> CountMainPassing(const Constraints& constraints,
                                          const CountControl& control = {});

// The methods on their own (tests and the benchmark compare them). The two
// exact ones give nothing when cancelled, and the programme also when it
// would need more states than control.stateBudget.
std::optional<uint64_t> CountByEnumeration(const Constraints& constraints,
                                           const CountControl& control = {});
std::optional<uint64_t> CountByDynamicProgramme(const Constraints& constraints,
                                                const CountControl& control = {});
std::optional<PassCount> EstimateBySampling(const Constraints& constraints,
                                            const CountControl& control = {});

// The passing combinations of the given ranks (0 <= rank < the count, in
// ascending order), in the lexicographic order of their numbers, each
// ascending: rank r is the r-th passing combination. By enumeration (one
// walk for all the ranks) for games of at most kEnumerationLimit
// combinations or when control.method says so, else through the dynamic
// programme, whose every step's states are kept with the count of the
// passing combinations each can still end in; nothing when cancelled or
// over the state budget.
std::optional<std::vector<std::vector<uint8_t>>> PassingCombinations(
    const Constraints& constraints, std::span<const uint64_t> ranks,
    const CountControl& control = {});

}  // namespace analyzer
