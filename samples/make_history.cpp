// Writes a sample history of a game to standard output (one of the four
// operator games, or any shape name: "make_history 5x50+2x12"):
// 2,000 made-up draws in the draw file format, newest first, up to Saturday
// 12 December 2026; two draws a week (Wednesday and Saturday) for the 5-of-42
// and 6-of-52 games, one a day for the 3-of-10 and keno games. The numbers
// come from a fixed pseudo-random sequence per game, so the output is the
// same on every machine.
//
//     make_history > 6x52.txt
//     make_history 20x80 > 20x80.txt
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/games.h"
#include "samples/splitmix64.h"

namespace {

constexpr int kDraws = 2000;

struct SampleDraw {
    std::chrono::sys_days day;
    std::vector<int> numbers;
    std::vector<int> bonus;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono;
    const common::Game* game = argc > 1 ? common::GameOfShapeName(argv[1]) : &common::DravixGame();
    if (!game || argc > 2) {
        std::fprintf(stderr, "usage: make_history [%s|KxN|KxN+J|KxN+JxM]\n",
                     common::OperatorGameNames("|").c_str());
        return 2;
    }
    const bool daily = game->drawn == 3 || game->drawn == 20;
    std::vector<SampleDraw> draws(kDraws);

    // Dates, newest first: Saturday, then the Wednesday before it, and so
    // on; or every day.
    sys_days day = sys_days{year{2026} / December / 12};
    for (int i = kDraws - 1; i >= 0; --i) {
        draws[static_cast<size_t>(i)].day = day;
        day -= days{daily ? 1 : weekday{day} == Saturday ? 3 : 4};
    }
    // Numbers, oldest first: k different ones, in the order drawn. The
    // 6-of-52 game keeps the sequence it always had.
    // Other games take a seed of their name.
    uint64_t seed = 20261212u;
    if (game->index >= 0) {
        seed += static_cast<uint64_t>(game->index == 1 ? 0 : 7919 * (game->index + 1));
    } else {
        for (const char c : game->name)
            seed = seed * 131 + static_cast<unsigned char>(c);
    }
    SplitMix64 random{seed};
    for (SampleDraw& d : draws) {
        std::vector<bool> used(static_cast<size_t>(game->highest) + 1);
        d.numbers.resize(static_cast<size_t>(game->drawn));
        for (int& n : d.numbers) {
            do
                n = 1 + random.Below(game->highest);
            while (used[static_cast<size_t>(n)]);
            used[static_cast<size_t>(n)] = true;
        }
        // The second pool: its own numbers, or more of the main pool.
        const int high = game->BonusPoolHighest();
        if (!game->BonusFromMainPool()) used.assign(static_cast<size_t>(high) + 1, false);
        d.bonus.resize(static_cast<size_t>(game->bonusDrawn));
        for (int& n : d.bonus) {
            do
                n = 1 + random.Below(high);
            while (used[static_cast<size_t>(n)]);
            used[static_cast<size_t>(n)] = true;
        }
    }
    for (int i = kDraws - 1; i >= 0; --i) {
        const SampleDraw& d = draws[static_cast<size_t>(i)];
        const year_month_day ymd{d.day};
        std::printf("%d %02u.%02u.%d", i + 1, static_cast<unsigned>(ymd.day()),
                    static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
        for (int n : d.numbers)
            std::printf(" %d", n);
        if (!d.bonus.empty()) std::printf(" +");
        for (int n : d.bonus)
            std::printf(" %d", n);
        std::printf("\r\n");
    }
    return 0;
}
