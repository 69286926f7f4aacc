// The generator: tickets drawn uniformly among the combinations a filter
// set passes, none twice.
//
// The passing combinations are counted exactly (filtercount.h), COUNT
// different ranks among them are drawn uniformly (Floyd's sampling of a
// subset), and each rank is turned into its combination by the same count
// (PassingCombinations): every set of COUNT passing combinations is equally
// likely, and nothing is walked at random. The tickets come out in a random
// order. Where the count is only an estimate (the dynamic programme would
// need too many states), combinations are drawn uniformly and kept when
// they pass and are new: a uniform draw again, only slower where few pass.
//
// A game with a second pool: the tickets are drawn the same way among the
// passing main combinations times the choices of the second pool (each rank
// one pair); where that product exceeds 64 bits or the count is an
// estimate, the main combinations are drawn as above and each gets a second
// pool's choice drawn uniformly.
//
// The random numbers come from the seed alone (random.h): the same seed,
// filter set and game give the same tickets, in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/tickets.h"

namespace analyzer {

// The most tickets one generation gives.
inline constexpr uint64_t kMaxGenerated = 1'000'000;

struct Generation {
    bool cancelled = false;
    // min(count, the passing combinations), in the order drawn; fewer only
    // when the count was estimated and the draws ran out before.
    std::vector<Ticket> tickets;
    // How many combinations of the main numbers pass, and whether that is
    // an estimate; each goes with bonusWays choices of a second pool.
    uint64_t passing = 0;
    bool estimated = false;
    uint64_t bonusWays = 1;
};

// count at most kMaxGenerated.
Generation GenerateTickets(const Constraints& constraints, uint64_t count, uint64_t seed,
                           const CountControl& control = {});

// "Only X combinations pass the filter set: all of them are given." (the
// message when fewer than the tickets asked for pass).
std::string FewerPassMessage(uint64_t passing);

}  // namespace analyzer
