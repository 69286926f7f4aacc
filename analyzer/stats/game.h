// The game the statistics are about: k different numbers drawn from 1 to n,
// every set of k equally likely when the draws are fair.
#pragma once

#include <array>

namespace analyzer::stats {

struct Game {
    int drawn;    // k, numbers per draw
    int highest;  // n, the numbers run from 1 to n
};

// dravix's game.
inline constexpr Game kSixOf52{6, 52};
inline constexpr int kNumbersPerDraw = 6;
inline constexpr int kHighestNumber = 52;

// A band of numbers, both bounds included.
struct Band {
    int low;
    int high;
};

// The three bands of the "Table" grid: 1..18, 19..36 and 37..52 (the last
// one holds 16 numbers, not 18).
inline constexpr std::array<Band, 3> kBands{{{1, 18}, {19, 36}, {37, 52}}};

}  // namespace analyzer::stats
