// The exact count of a filter set on a game with a second pool, 5x50+2x12
// (C(50, 5) x C(12, 2) = 139,838,160 tickets), against the enumeration
// floor measured in the same run: one pass over every ticket, main numbers
// and bonus pair, computing nothing but each one's sum of main numbers and
// sum of bonus numbers (five nested loops, the sum carried down, then the
// 66 bonus pairs, each ticket counted into a histogram of the two sums, so
// that nothing is left out or folded away). The count
// itself (by enumeration of the main numbers, and by the dynamic
// programme) multiplies the passing main combinations by the pairs of the
// second pool, which no range can tell apart: the ratio count/floor shows
// what that saves. The totals of both are printed and must agree.
//
//     secondpool_bench [ROUNDS]     default 5; the best round of each
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyzer/core/filtercount.h"
#include "bench/bench_history.h"
#include "common/games.h"

namespace {

using namespace analyzer;

// Every ticket of 5x50+2x12 (bonus pairs of 1..12), and its main sum only;
// returns the tickets whose sum lies in low..high.
uint64_t EveryTicketFloor(std::vector<uint64_t>& histogram, int low, int high) {
    constexpr int n = 50;
    constexpr int m = 12;
    constexpr int bonusSums = 2 * m + 1;
    histogram.assign(static_cast<size_t>(5 * n + 1) * bonusSums, 0);
    for (int a = 1; a <= n - 4; ++a)
        for (int b = a + 1; b <= n - 3; ++b)
            for (int c = b + 1; c <= n - 2; ++c)
                for (int d = c + 1; d <= n - 1; ++d) {
                    const int sd = a + b + c + d;
                    for (int e = d + 1; e <= n; ++e) {
                        uint64_t* row = &histogram[static_cast<size_t>(sd + e) * bonusSums];
                        // The second pool: every pair, one by one.
                        for (int x = 1; x < m; ++x)
                            for (int y = x + 1; y <= m; ++y)
                                ++row[x + y];
                    }
                }
    uint64_t passing = 0;
    for (int s = low; s <= high; ++s)
        for (int b = 0; b < bonusSums; ++b)
            passing += histogram[static_cast<size_t>(s * bonusSums + b)];
    return passing;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const common::Game& game = *common::GameOfShapeName("5x50+2x12");
    const FilterFile file = ParseFilterText("Sum = 100..160\n", game);
    if (!file.errors.empty()) {
        std::fprintf(stderr, "%s\n", file.errors.front().c_str());
        return 2;
    }
    const Constraints constraints = MakeConstraints(game, file.set, {});
    CountControl enumerate;
    enumerate.method = CountMethod::Enumeration;
    CountControl dynamic;
    dynamic.method = CountMethod::Dynamic;
    std::vector<uint64_t> histogram;
    double floor = 1e30, enumeration = 1e30, programme = 1e30;
    uint64_t floorPassing = 0;
    std::string enumerated, programmed;
    for (int round = 0; round < rounds; ++round) {
        floor = std::min(
            floor, bench::Seconds([&] { floorPassing = EveryTicketFloor(histogram, 100, 160); }));
        enumeration = std::min(enumeration, bench::Seconds([&] {
                                   enumerated = PassingText(*CountPassing(constraints, enumerate));
                               }));
        programme = std::min(programme, bench::Seconds([&] {
                                 programmed = PassingText(*CountPassing(constraints, dynamic));
                             }));
    }
    std::printf("5x50+2x12, Sum = 100..160: %s of 139838160 pass (floor: %llu)\n",
                enumerated.c_str(), static_cast<unsigned long long>(floorPassing));
    if (enumerated != std::to_string(floorPassing) || programmed != enumerated) {
        std::fprintf(stderr, "the counts differ: %s, %s, %llu\n", enumerated.c_str(),
                     programmed.c_str(), static_cast<unsigned long long>(floorPassing));
        return 1;
    }
    std::printf("  every-ticket floor %.4f s\n", floor);
    std::printf("  enumeration        %.4f s   floor/enumeration %.1f\n", enumeration,
                floor / enumeration);
    std::printf("  dynamic programme  %.4f s   floor/programme   %.1f\n", programme,
                floor / programme);
    return 0;
}
