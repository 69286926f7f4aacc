// Wheels, two figures:
//
// 1. The generator on known covering designs and "t if m" wheels: per case
//    the size found within the budget (one core, seed 1), beside the best
//    known size, the lower bound (wheels.h) and the greedy start, each wheel
//    verified exactly. Goal: the best known size for v <= 13, at most 5%
//    above it otherwise, within 60 seconds.
// 2. The exact coverage of a 6-of-52 game (20,358,520 draws) by a few
//    hundred tickets: the bit-sliced count against a plain loop over every
//    draw and every ticket (popcount of the two sets), as a ratio.
//
//     wheels_bench [SECONDS [CASE...]]   SECONDS per case, default 60;
//                                        CASE as "22,6,3" or "30,6,3,4"
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyzer/core/random.h"
#include "analyzer/core/wheels.h"

namespace {

using namespace analyzer;
using Clock = std::chrono::steady_clock;

struct Case {
    WheelProblem problem;
    int bestKnown;      // 0: no size known to us
    const char* about;  // where the best known size comes from
};

// Best known sizes: the table, and Steiner systems (which meet the
// bound, so are optimal).
const Case kCases[] = {
    {{9, 6, 3, 3}, 7, "optimal"},
    {{10, 6, 3, 3}, 10, "optimal"},
    {{12, 6, 3, 3}, 15, "optimal"},
    {{8, 4, 3, 3}, 14, "Steiner S(3,4,8)"},
    {{10, 4, 3, 3}, 30, "Steiner S(3,4,10)"},
    {{11, 5, 4, 4}, 66, "Steiner S(4,5,11)"},
    {{14, 5, 3, 3}, 43, "covering repository"},
    {{18, 6, 4, 4}, 236, "covering repository"},
    {{22, 6, 3, 3}, 77, "Steiner S(3,6,22)"},
    {{23, 7, 4, 4}, 253, "Steiner S(4,7,23)"},
    {{21, 5, 2, 2}, 21, "Steiner S(2,5,21)"},
    {{25, 5, 2, 2}, 30, "Steiner S(2,5,25)"},
    {{17, 5, 3, 3}, 68, "Steiner S(3,5,17)"},
    {{26, 6, 3, 3}, 130, "Steiner S(3,6,26)"},
    {{26, 5, 3, 3}, 260, "Steiner S(3,5,26)"},
    {{30, 6, 3, 3}, 0, ""},
    {{30, 7, 4, 4}, 0, ""},
    {{20, 6, 3, 4}, 0, ""},
    {{30, 6, 3, 6}, 0, ""},
};

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void RunCase(const Case& c, double seconds) {
    const WheelProblem& p = c.problem;
    const uint64_t bound = SchoenheimBound(p);
    const size_t greedy = GreedyWheel(p, 1).size();
    const Clock::time_point start = Clock::now();
    const WheelResult wheel = GenerateWheel(p, {.seconds = seconds, .seed = 1});
    const double took = Seconds(start);
    const WheelCheck check = VerifyWheel(p.v, p.t, p.m, wheel.blocks);
    char known[32] = "-";
    char above[32] = "";
    if (c.bestKnown > 0) {
        std::snprintf(known, sizeof known, "%d", c.bestKnown);
        std::snprintf(
            above, sizeof above, "%+.1f%%",
            100.0 * (static_cast<double>(wheel.blocks.size()) - c.bestKnown) / c.bestKnown);
    }
    std::printf("%2d %d %d %d %6zu %6s %7s %6llu %6zu %6.1f s %6.1f s  %-8s %s\n", p.v, p.k, p.t,
                p.m, wheel.blocks.size(), known, above, static_cast<unsigned long long>(bound),
                greedy, wheel.bestSeconds, took, check.Holds() ? "verified" : "FAILS", c.about);
    std::fflush(stdout);
}

void RunCoverage() {
    // 300 tickets of 6 of 52 at random.
    Random random(7);
    std::vector<uint64_t> tickets;
    while (tickets.size() < 300) {
        uint64_t t = 0;
        while (std::popcount(t) < 6)
            t |= uint64_t{1} << random.Below(52);
        tickets.push_back(t);
    }
    Clock::time_point start = Clock::now();
    const std::vector<uint64_t> fast = *CountCoverage(52, 6, tickets);
    const double fastSeconds = Seconds(start);
    start = Clock::now();
    const std::vector<uint64_t> plain = CountCoveragePlain(52, 6, tickets);
    const double plainSeconds = Seconds(start);
    std::printf("\ncoverage of 6 of 52 (20358520 draws) by %zu tickets:\n", tickets.size());
    std::printf("  bit-sliced %.3f s, plain loop %.3f s: %.1fx faster%s\n", fastSeconds,
                plainSeconds, plainSeconds / fastSeconds, fast == plain ? "" : "  COUNTS DIFFER");
    for (int j = 6; j >= 0; --j)
        std::printf("  %d\t%llu\n", j,
                    static_cast<unsigned long long>(fast[static_cast<size_t>(j)]));
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    std::vector<Case> cases;
    for (int i = 2; i < argc; ++i) {
        Case c{{0, 0, 0, 0}, 0, ""};
        const int read = std::sscanf(argv[i], "%d,%d,%d,%d", &c.problem.v, &c.problem.k,
                                     &c.problem.t, &c.problem.m);
        if (read == 3) c.problem.m = c.problem.t;
        if (read < 3 || !WheelProblemError(c.problem).empty()) {
            std::fprintf(stderr, "wheels_bench: a case is v,k,t or v,k,t,m: %s\n", argv[i]);
            return 2;
        }
        for (const Case& known : kCases)
            if (known.problem.v == c.problem.v && known.problem.k == c.problem.k &&
                known.problem.t == c.problem.t && known.problem.m == c.problem.m)
                c = known;
        cases.push_back(c);
    }
    if (cases.empty()) cases.assign(std::begin(kCases), std::end(kCases));
    std::printf("budget %.0f s per case, seed 1, one core\n", seconds);
    std::printf(" v k t m  found  known   above  bound greedy  found at  ended at\n");
    for (const Case& c : cases)
        RunCase(c, seconds);
    if (argc <= 2) RunCoverage();
    return 0;
}
