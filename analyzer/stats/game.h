// The game the statistics are about: k different numbers drawn from 1 to n,
// every set of k equally likely when the draws are fair.
#pragma once

#include <array>

namespace analyzer::stats {

struct Game {
    int drawn;    // k, numbers per draw
    int highest;  // n, the numbers run from 1 to n
};

// The 6-of-52 game, dravix's first.
inline constexpr Game kSixOf52{6, 52};
inline constexpr int kNumbersPerDraw = kSixOf52.drawn;
inline constexpr int kHighestNumber = kSixOf52.highest;

// A band of numbers, both bounds included.
struct Band {
    int low;
    int high;
};

// The three bands of the "Table" grid: 1..n cut into thirds of ceil(n / 3)
// numbers, the last one holding what is left (1..18, 19..36 and 37..52 for
// 52: the last one holds 16 numbers, not 18; 1..4, 5..8, 9..10 for 10).
constexpr std::array<Band, 3> Thirds(Game game) {
    const int third = (game.highest + 2) / 3;
    return {{{1, third}, {third + 1, 2 * third}, {2 * third + 1, game.highest}}};
}

inline constexpr std::array<Band, 3> kBands = Thirds(kSixOf52);
static_assert(kBands[0].high == 18 && kBands[1].high == 36 && kBands[2].low == 37);

}  // namespace analyzer::stats
