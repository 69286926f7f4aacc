// The statistics are of a game of the registry (common/games.h): its main
// numbers, k different of 1 to n, every set of k equally likely when the
// draws are fair. This adds the bands the "Table" grid counts in.
#pragma once

#include <array>

#include "common/games.h"

namespace analyzer::stats {

using common::Game;

// A band of numbers, both bounds included.
struct Band {
    int low;
    int high;
};

// The three bands of the "Table" grid: 1..n cut into thirds of ceil(n / 3)
// numbers, the last one holding what is left (1..18, 19..36 and 37..52 for
// 52: the last one holds 16 numbers, not 18; 1..4, 5..8, 9..10 for 10).
inline std::array<Band, 3> Thirds(const Game& game) {
    const int third = (game.highest + 2) / 3;
    return {{{1, third}, {third + 1, 2 * third}, {2 * third + 1, game.highest}}};
}

}  // namespace analyzer::stats
