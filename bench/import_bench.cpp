// The import of a history file of another source (common/importer.h)
// against the draw-file load of the same draws (DrawHistory::LoadText, as
// the main window reads its file), both in memory, on a CSV of 1,000,000
// lines of a two-pool game: a header, a draw number, a date, five numbers,
// two stars and a prize column.
//
//     import_bench [LINES]     default 1000000
//
// Prints the time of each (the best of three) and the ratio import / load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analyzer/core/drawhistory.h"
#include "common/importer.h"

namespace {

template <typename F>
double BestSeconds(F&& f) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

std::string History(long lines) {
    std::string text = "Draw;Date;N1;N2;N3;N4;N5;Star 1;Star 2;Jackpot\r\n";
    text.reserve(static_cast<size_t>(lines) * 48);
    uint32_t x = 12345;
    const auto next = [&] { return x = x * 1103515245u + 12345u, x >> 8; };
    char line[128];
    for (long i = lines; i >= 1; --i) {
        int n[5], s[2];
        for (int k = 0; k < 5; ++k) {
            do
                n[k] = 1 + static_cast<int>(next() % 50);
            while (std::count(n, n + k, n[k]));
        }
        s[0] = 1 + static_cast<int>(next() % 12);
        do
            s[1] = 1 + static_cast<int>(next() % 12);
        while (s[1] == s[0]);
        // Dates descending from 31.12.2999 a day per draw, wrapping the month.
        const long day = i;
        std::snprintf(line, sizeof line, "%ld;%04ld-%02ld-%02ld;%d;%d;%d;%d;%d;%d;%d;%ld EUR\r\n",
                      i, 1000 + day / 336, 1 + day / 28 % 12, 1 + day % 28, n[0], n[1], n[2], n[3],
                      n[4], s[0], s[1], 1000000 + day);
        text += line;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const common::Game& game = *common::GameOfShapeName("5x50+2x12");
    const std::string csv = History(lines);
    std::string drawFile;
    size_t imported = 0;
    const double importSeconds = BestSeconds([&] {
        const common::ImportResult result = common::ImportHistory(csv, game, {});
        drawFile = common::DrawFileText(result, game);
        imported = result.draws.size();
    });
    int loaded = 0;
    const double loadSeconds = BestSeconds([&] {
        analyzer::DrawHistory history(".", game);
        history.LoadText(drawFile, true);
        loaded = history.DrawCount();
    });
    std::printf("import of %ld lines (%zu draws, %.1f MB): %.3f s\n", lines, imported,
                static_cast<double>(csv.size()) / 1e6, importSeconds);
    std::printf("draw-file load of the same draws (%d draws, %.1f MB): %.3f s\n", loaded,
                static_cast<double>(drawFile.size()) / 1e6, loadSeconds);
    std::printf("ratio import / load: %.2f\n", importSeconds / loadSeconds);
    return imported == static_cast<size_t>(lines) && loaded == static_cast<int>(lines) ? 0 : 1;
}
