// Writes the sample 6-of-52 history to standard output: 2,000 made-up draws
// in the draw file format, newest first, two draws a week (Wednesday and
// Saturday) up to Saturday 12 December 2026. The numbers come from a fixed
// pseudo-random sequence, so the output is the same on every machine.
//
//     make_history > 6x52.txt
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "splitmix64.h"

namespace {

constexpr int kDraws = 2000;
constexpr int kNumbers = 6;
constexpr int kHighest = 52;

struct SampleDraw {
    std::chrono::sys_days day;
    int numbers[kNumbers];
};

}  // namespace

int main() {
    using namespace std::chrono;
    std::vector<SampleDraw> draws(kDraws);

    // Dates, newest first: Saturday, then the Wednesday before it, and so on.
    sys_days day = sys_days{year{2026} / December / 12};
    for (int i = kDraws - 1; i >= 0; --i) {
        draws[static_cast<size_t>(i)].day = day;
        day -= days{weekday{day} == Saturday ? 3 : 4};
    }
    // Numbers, oldest first: six different ones, in the order drawn.
    SplitMix64 random{20261212};
    for (SampleDraw& d : draws) {
        bool used[kHighest + 1] = {};
        for (int& n : d.numbers) {
            do
                n = 1 + random.Below(kHighest);
            while (used[n]);
            used[n] = true;
        }
    }
    for (int i = kDraws - 1; i >= 0; --i) {
        const SampleDraw& d = draws[static_cast<size_t>(i)];
        const year_month_day ymd{d.day};
        std::printf("%d %02u.%02u.%d", i + 1, static_cast<unsigned>(ymd.day()),
                    static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
        for (int n : d.numbers)
            std::printf(" %d", n);
        std::printf("\r\n");
    }
    return 0;
}
