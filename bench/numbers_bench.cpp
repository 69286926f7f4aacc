// Time of the "Numbers" window's figures against the main window's own load
// of the same file: a draw file of 100,000 draws (or DRAWS), loaded as the
// main window loads it (read, check every line, the draw table, the main
// grid), then the "Numbers" and "Pairs" grids built from that document as
// the window builds them at every reload.
//
//     numbers_bench [DRAWS] [ROUNDS]     default 100000 draws, 7 rounds
//
// Prints the best round of each (thread CPU time is not used: the load
// reads a file) and the ratio statistics / load; below 1 means the window is
// ready before the main window has finished loading.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analyzer/core/history.h"
#include "analyzer/core/numbersgrid.h"
#include "bench/bench_history.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const fs::path path =
        bench::WriteRandomHistory("dravix-numbers-bench.txt", draws, common::DravixGame());

    double load = 1e30;
    double statistics = 1e30;
    size_t check = 0;
    for (int round = 0; round < rounds; ++round) {
        analyzer::History history(".", common::DravixGame());
        load = std::min(load, bench::Seconds([&] {
                            history.Load(path, /*sorted=*/true);
                            check += static_cast<size_t>(history.MainGrid()->RowCount());
                        }));
        statistics =
            std::min(statistics, bench::Seconds([&] {
                         const analyzer::TextGrid numbers = analyzer::BuildNumbersGrid(history, 20);
                         const analyzer::TextGrid pairs = analyzer::BuildPairsGrid(history);
                         check += static_cast<size_t>(numbers.RowCount() + pairs.RowCount());
                     }));
    }
    fs::remove(path);
    std::printf(
        "%d draws, best of %d: load %.4f s   numbers+pairs %.4f s   statistics/load %.3f"
        "   (rows %zu)\n",
        draws, rounds, load, statistics, statistics / load, check);
    return 0;
}
