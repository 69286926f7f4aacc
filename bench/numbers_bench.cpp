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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "analyzer/core/history.h"
#include "analyzer/core/numbersgrid.h"

namespace {

namespace fs = std::filesystem;

fs::path WriteDrawFile(int draws) {
    const fs::path path = fs::temp_directory_path() / "dravix-numbers-bench.txt";
    std::ofstream out(path, std::ios::binary);
    uint64_t x = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < draws; ++i) {
        std::string line = std::to_string(draws - i) + " 12.03.2005";
        bool used[53] = {};
        for (int j = 0; j < 6;) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            const int n = static_cast<int>(x % 52) + 1;
            if (used[n]) continue;
            used[n] = true;
            line += ' ' + std::to_string(n);
            ++j;
        }
        out << line << "\r\n";
    }
    return path;
}

template <typename F>
double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const fs::path path = WriteDrawFile(draws);

    double load = 1e30;
    double statistics = 1e30;
    size_t check = 0;
    for (int round = 0; round < rounds; ++round) {
        analyzer::History history;
        load = std::min(load, Seconds([&] {
                            history.Load(path, /*sorted=*/true);
                            check += static_cast<size_t>(history.MainGrid()->RowCount());
                        }));
        statistics =
            std::min(statistics, Seconds([&] {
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
