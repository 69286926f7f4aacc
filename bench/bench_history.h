// What the analyzer's benchmarks share: a long draw history written to a
// file, the same on every run, and a wall-clock stopwatch.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// Writes draws draws of six distinct numbers from 1 to 52, newest first
// (numbered draws down to 1), from a fixed xorshift sequence, to a file of
// that name in the temporary folder, and returns its path.
inline std::filesystem::path WriteRandomHistory(const std::string& fileName, int draws) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / fileName;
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

// The wall-clock seconds step() takes.
template <typename Step>
double Seconds(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
