/*
 * Makes random tickets that pass a set of constraints. The passing combinations are counted first;
 * with an exact count, distinct ranks are drawn and turned into combinations, which needs no
 * retries. With an estimate, or when the ranks cannot be resolved, uniform draws are tried until
 * enough pass or a limit is reached. One generator, seeded once, feeds all steps, so changing the
 * order of its calls changes the tickets a seed gives.
 */
#include "analyzer/core/generator.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "analyzer/core/random.h"

namespace analyzer {

namespace {

// Draws so many combinations at most per ticket asked for, when only the
// estimate is known.
constexpr uint64_t kDrawsPerTicket = 20'000'000;

// m different ranks of 0..total - 1, every m-set equally likely (Floyd).
std::vector<uint64_t> DistinctRanks(uint64_t total, uint64_t m, Random& random) {
    // Needs m <= total, or total - m wraps around. For total 5 and m 2, j is 3, then 4: if the
    // second draw hits the rank already chosen, 4 goes in instead, which cannot be there yet
    // because the first draw was at most 3.
    std::unordered_set<uint64_t> chosen;
    chosen.reserve(static_cast<size_t>(m));
    for (uint64_t j = total - m; j < total; ++j) {
        const uint64_t t = random.Below(j + 1);
        chosen.insert(chosen.count(t) ? j : t);
    }
    std::vector<uint64_t> ranks(chosen.begin(), chosen.end());
    // The set has no defined order; GenerateTickets relies on ascending ranks to find equal main
    // ranks side by side.
    std::sort(ranks.begin(), ranks.end());
    return ranks;
}

template <typename T>
void Shuffle(std::vector<T>& items, Random& random) {
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[static_cast<size_t>(random.Below(i))]);
}

// A choice of the second pool drawn uniformly for a main combination;
// nothing for a game without one.
std::vector<uint8_t> RandomBonus(const Constraints::SecondPool& pool, std::span<const uint8_t> main,
                                 Random& random) {
    if (pool.drawn == 0) return {};
    return BonusOfRank(pool, main, random.Below(pool.ways));
}

// Uniform draws, kept when they pass and are new.
Generation ByRejection(const Constraints& constraints, uint64_t count, Random& random,
                       const CountControl& control, Generation g) {
    const int k = constraints.Drawn();
    const int n = constraints.Highest();
    std::vector<uint8_t> pool(static_cast<size_t>(n));
    for (int x = 1; x <= n; ++x)
        pool[static_cast<size_t>(x - 1)] = static_cast<uint8_t>(x);
    std::set<std::vector<uint8_t>> seen;
    // Bounds the search when few or no combinations pass, so fewer than count tickets may come
    // back.
    const uint64_t limit = count * kDrawsPerTicket;
    for (uint64_t draw = 0; draw < limit && g.tickets.size() < count; ++draw) {
        if ((draw & 0xFFFF) == 0 && control.Cancelled()) {
            g.cancelled = true;
            return g;
        }
        // Shuffles just the first k places. The pool stays a permutation of 1..n, so it needs no
        // reset between draws.
        for (int i = 0; i < k; ++i) {
            const auto j = static_cast<size_t>(i) + random.Below(static_cast<uint64_t>(n - i));
            std::swap(pool[static_cast<size_t>(i)], pool[j]);
        }
        std::vector<uint8_t> combination(pool.begin(), pool.begin() + k);
        if (!constraints.Passes(combination)) continue;
        // Sorted before the lookup, so that one set of numbers drawn in two orders counts as a
        // duplicate. Main numbers alone decide: no two tickets here share them, whatever their
        // second pool.
        std::sort(combination.begin(), combination.end());
        if (!seen.insert(combination).second) continue;
        std::vector<uint8_t> bonus = RandomBonus(constraints.Bonus(), combination, random);
        g.tickets.push_back(Ticket{std::move(combination), std::move(bonus)});
    }
    return g;
}

}  // namespace

Generation GenerateTickets(const Constraints& constraints, uint64_t count, uint64_t seed,
                           const CountControl& control) {
    Generation g;
    count = std::min(count, kMaxGenerated);
    const std::optional<PassCount> counted = CountPassing(constraints, control);
    if (!counted) {
        g.cancelled = true;
        return g;
    }
    g.passing = counted->passing;
    g.estimated = counted->estimated;
    const Constraints::SecondPool& pool = constraints.Bonus();
    g.bonusWays = pool.ways;
    Random random(seed);
    // A rank of the product: main rank x ways + the second pool's rank.
    uint64_t product = g.passing;
    // Without a second pool, or when the product overflows 64 bits, pairs is false and main
    // combinations are ranked alone.
    const bool pairs = pool.drawn > 0 && !__builtin_mul_overflow(g.passing, pool.ways, &product);
    if (!g.estimated && pairs) {
        const std::vector<uint64_t> ranks =
            DistinctRanks(product, std::min(count, product), random);
        // Pairs that share a main combination need it only once. With 12 ways, ranks 5, 7 and 30
        // give main ranks 0 and 2; the remainders 5, 7 and 6 pick the second pool.
        std::vector<uint64_t> mainRanks;
        for (const uint64_t r : ranks)
            if (mainRanks.empty() || mainRanks.back() != r / pool.ways)
                mainRanks.push_back(r / pool.ways);
        if (const auto combinations = PassingCombinations(constraints, mainRanks, control)) {
            size_t at = 0;
            for (const uint64_t r : ranks) {
                // Both lists ascend, so at only moves forward.
                while (mainRanks[at] != r / pool.ways)
                    ++at;
                const std::vector<uint8_t>& main = (*combinations)[at];
                g.tickets.push_back(Ticket{main, BonusOfRank(pool, main, r % pool.ways)});
            }
            Shuffle(g.tickets, random);
            return g;
        }
        // No combinations means either cancelled or over the budget; only the latter goes on to
        // the rejection below.
        if (control.Cancelled()) {
            g.cancelled = true;
            return g;
        }
    } else if (!g.estimated) {
        const std::vector<uint64_t> ranks =
            DistinctRanks(g.passing, std::min(count, g.passing), random);
        if (const auto combinations = PassingCombinations(constraints, ranks, control)) {
            for (const std::vector<uint8_t>& c : *combinations)
                g.tickets.push_back(Ticket{c, RandomBonus(pool, c, random)});
            // The tickets stand in rank order until here.
            Shuffle(g.tickets, random);
            return g;
        }
        if (control.Cancelled()) {
            g.cancelled = true;
            return g;
        }
        // Counted, but the ranks would need more states than the budget.
    }
    // Asks for no more than the count says exist, but for at least one when an estimate is 0,
    // since some may still pass.
    return ByRejection(constraints, std::min(count, std::max<uint64_t>(g.passing, 1)), random,
                       control, std::move(g));
}

// The text says that all are given, so it suits an exact count, not an estimate.
std::string FewerPassMessage(uint64_t passing) {
    return "Only " + std::to_string(passing) +
           " combinations pass the filter set: all of them are given.";
}

}  // namespace analyzer
