// The tickets' two costs, each against a peer measured in the same run:
//
// 1. The exact count of a 6-of-52 filter set of five ranges (sum, odd
//    count, a band count, spread, numbers shared with the newest draw) by
//    enumeration, against the floor: one pass over the 20,358,520
//    combinations computing nothing but each one's sum (six nested loops,
//    the sum carried down, a histogram of the sums so that nothing is left
//    out). Goal: within 3x the floor, under a second on one core. The same
//    set by the dynamic programme, and a 20-of-80 set by the programme, are
//    printed beside it.
// 2. Checking 100 tickets against 100,000 draws (the counts of 0..6 numbers
//    shared, as --check and the "Check" tab compute them) against the main
//    window's load of those draws (read, check every line, the draw table,
//    the main grid).
//
//     tickets_bench [ROUNDS]     default 7; the best round of each
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/history.h"
#include "analyzer/core/tickets.h"
#include "bench/bench_history.h"

namespace {

using namespace analyzer;

// Every combination's sum, and nothing else.
uint64_t SumFloor(std::vector<uint32_t>& histogram) {
    histogram.assign(6 * 52 + 1, 0);
    constexpr int n = 52;
    for (int a = 1; a <= n - 5; ++a)
        for (int b = a + 1; b <= n - 4; ++b) {
            const int sb = a + b;
            for (int c = b + 1; c <= n - 3; ++c) {
                const int sc = sb + c;
                for (int d = c + 1; d <= n - 2; ++d) {
                    const int sd = sc + d;
                    for (int e = d + 1; e <= n - 1; ++e) {
                        const int se = sd + e;
                        for (int f = e + 1; f <= n; ++f)
                            ++histogram[static_cast<size_t>(se + f)];
                    }
                }
            }
        }
    uint64_t total = 0;
    for (const uint32_t h : histogram)
        total += h;
    return total;
}

FilterSet Parse(const Game& game, const char* text) {
    const FilterFile file = ParseFilterText(text, game);
    if (!file.errors.empty()) {
        std::fprintf(stderr, "%s\n", file.errors.front().c_str());
        std::exit(2);
    }
    return file.set;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    uint64_t check = 0;

    // 1. The count against the floor.
    const FilterSet five = Parse(common::DravixGame(),
                                 "Sum = 120..200\nOdd = 2..4\n1..18 = 1..3\nMax-Min = 25..48\n"
                                 "Shared with newest = 0..1\n");
    const uint8_t newest[] = {3, 11, 19, 28, 40, 52};
    const Constraints constraints = MakeConstraints(common::DravixGame(), five, newest);
    CountControl dynamic;
    dynamic.method = CountMethod::Dynamic;
    const Game& keno = *common::OperatorGame(3);
    const FilterSet kenoSet = Parse(keno, "Sum = 700..900\nOdd = 8..12\nMax-Min = 70..79\n");
    const Constraints kenoConstraints = MakeConstraints(keno, kenoSet, {});
    std::vector<uint32_t> histogram;
    double floor = 1e30, enumeration = 1e30, programme = 1e30, kenoProgramme = 1e30;
    uint64_t passing = 0, kenoPassing = 0;
    for (int round = 0; round < rounds; ++round) {
        floor = std::min(floor, bench::Seconds([&] { check += SumFloor(histogram); }));
        enumeration = std::min(enumeration,
                               bench::Seconds([&] { passing = *CountByEnumeration(constraints); }));
        programme = std::min(programme, bench::Seconds([&] {
                                 check += *CountByDynamicProgramme(constraints, dynamic);
                             }));
        kenoProgramme = std::min(kenoProgramme, bench::Seconds([&] {
                                     kenoPassing = *CountByDynamicProgramme(kenoConstraints);
                                 }));
    }
    std::printf("6x52, five ranges: %llu of 20358520 pass\n",
                static_cast<unsigned long long>(passing));
    std::printf("  sum-only floor    %.4f s\n", floor);
    std::printf("  enumeration       %.4f s   enumeration/floor %.2f\n", enumeration,
                enumeration / floor);
    std::printf("  dynamic programme %.4f s   programme/floor   %.2f\n", programme,
                programme / floor);
    std::printf("20x80, three ranges (dynamic programme): %llu pass, %.4f s\n",
                static_cast<unsigned long long>(kenoPassing), kenoProgramme);

    // 2. The check against the load.
    const std::filesystem::path path =
        bench::WriteRandomHistory("dravix-tickets-bench.txt", 100000, common::DravixGame());
    std::vector<Ticket> tickets;
    {
        History sample(".", common::DravixGame());
        sample.Load(path, true);
        for (int i = 0; i < 100; ++i) {
            const DrawNumbers d = sample.Draws()[i * 997];
            Ticket t{{d.begin(), d.end()}};
            std::sort(t.numbers.begin(), t.numbers.end());
            tickets.push_back(t);
        }
    }
    double load = 1e30, checking = 1e30;
    for (int round = 0; round < rounds; ++round) {
        History history(".", common::DravixGame());
        load = std::min(load, bench::Seconds([&] {
                            history.Load(path, /*sorted=*/true);
                            check += static_cast<uint64_t>(history.MainGrid()->RowCount());
                        }));
        checking = std::min(checking, bench::Seconds([&] {
                                for (const TicketCheck& c : CheckTickets(history, tickets))
                                    check += static_cast<uint64_t>(c.most);
                            }));
    }
    std::filesystem::remove(path);
    std::printf("100 tickets against 100000 draws: load %.4f s   check %.4f s   check/load %.3f\n",
                load, checking, checking / load);
    std::printf("best of %d rounds (check %llu)\n", rounds, static_cast<unsigned long long>(check));
    return 0;
}
