// How long the main window's load takes (reading the draw file, checking
// every line, filling the draw table and the grid, the measures) compared
// with merely reading the same file's lines, for 10,000 and 100,000 draws.
//
//     load_bench            prints one line per size, with the ratio
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "maingrid.h"
#include "textfile.h"

namespace {

namespace fs = std::filesystem;

fs::path WriteHistory(int draws) {
    const fs::path path =
        fs::temp_directory_path() / ("dravix-load-bench-" + std::to_string(draws) + ".txt");
    std::ofstream out(path, std::ios::binary);
    uint32_t x = 2463534242u;
    for (int i = draws; i >= 1; --i) {
        out << i << ' ' << (i % 28 + 1) << '.' << (i % 12 + 1) << '.' << (1990 + i % 37);
        for (int j = 0; j < 6; ++j) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            out << ' ' << (x % 52 + 1);
        }
        out << "\r\n";
    }
    return path;
}

template <typename F>
double BestMilliseconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main() {
    std::printf("%-8s %12s %12s %8s\n", "draws", "read ms", "load ms", "ratio");
    for (int draws : {10000, 100000}) {
        const fs::path path = WriteHistory(draws);
        const int runs = draws > 10000 ? 5 : 20;
        size_t sink = 0;
        const double read =
            BestMilliseconds(runs, [&] { sink += common::ReadTextLines(path)->size(); });
        const double load = BestMilliseconds(runs, [&] {
            auto lines = common::ReadTextLines(path);
            std::string badLines;
            const auto kept = analyzer::KeepCorrectLines(*lines, badLines);
            analyzer::DrawTable table;
            analyzer::TextGrid grid = analyzer::MakeMainGrid();
            analyzer::FillDrawTable(kept, true, table, grid);
            analyzer::SetMainGridLayout(grid);
            analyzer::WriteMeasures(table, grid, ".");
            sink += static_cast<size_t>(table.DrawCount);
        });
        std::printf("%-8d %12.2f %12.2f %7.2fx\n", draws, read, load, load / read);
        fs::remove(path);
        if (sink == 0) return 1;
    }
    return 0;
}
