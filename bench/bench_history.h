// What the analyzer's benchmarks share: a long draw history written to a
// file, the same on every run, and a wall-clock stopwatch.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/games.h"

namespace bench {

// Writes draws draws of the game (k distinct numbers from 1 to n), newest first (numbered draws
// down to 1), from a fixed xorshift sequence, to a file of that name in the temporary folder, and
// returns its path.
inline std::filesystem::path WriteRandomHistory(const std::string& fileName, int draws,
                                                const common::Game& game) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / fileName;
    std::ofstream out(path, std::ios::binary);
    uint64_t x = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < draws; ++i) {
        std::string line = std::to_string(draws - i) + " 12.03.2005";
        bool used[256] = {};
        for (int j = 0; j < game.drawn;) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            const int n = static_cast<int>(x % static_cast<uint64_t>(game.highest)) + 1;
            if (used[n]) continue;
            used[n] = true;
            line += ' ' + std::to_string(n);
            ++j;
        }
        out << line << "\r\n";
    }
    return path;
}

// The wall-clock seconds step() takes.
template <typename Step>
double Seconds(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
