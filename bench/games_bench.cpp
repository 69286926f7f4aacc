// Every view of two games against each game's own main-window load: is a
// daily keno history (20 of 80, 20,000 draws: half a century) as quick to
// open and look at, for its size, as the 6-of-52 history of 100,000 draws?
//
//     games_bench [SIX_DRAWS] [KENO_DRAWS] [ROUNDS]   default 100000 20000 7
//
// For each game: the load as the main window does it (read, check every
// line, the draw table, the main grid), then each view built from that
// document as its window builds it: "Table", "Table 2", "Numbers" and its
// "Pairs" tab, the run board, and every chart of the "Charts" window as models.
// The game's exact distributions are computed once before, and timed
// apart: counted, never enumerated (20 of 80 has 3.5e18 draws).
//
// Prints the best round of each, its ratio to the game's load, and for each
// view the keno ratio over the 6-of-52 ratio (about 1: the view costs the
// same share of its load in both games).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analyzer/core/chartdata.h"
#include "analyzer/core/history.h"
#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/runboard.h"
#include "analyzer/stats/distributions.h"
#include "bench/bench_history.h"

namespace {

namespace fs = std::filesystem;
using analyzer::Game;
using analyzer::History;

struct View {
    const char* name;
    std::function<size_t(const History&)> build;  // something of the result, kept
};

std::vector<View> Views() {
    using namespace analyzer;
    return {
        {"Table",
         [](const History& h) {
             History copy = h;  // the grid is built once per document
             return static_cast<size_t>(copy.Grid(StatisticsGrid::Table)->RowCount());
         }},
        {"Table 2",
         [](const History& h) {
             History copy = h;
             return static_cast<size_t>(copy.Grid(StatisticsGrid::Table2)->RowCount());
         }},
        {"Numbers",
         [](const History& h) { return static_cast<size_t>(BuildNumbersGrid(h, 20).RowCount()); }},
        {"Pairs",
         [](const History& h) { return static_cast<size_t>(BuildPairsGrid(h).RowCount()); }},
        {"Run board",
         [](const History& h) {
             return static_cast<size_t>(
                 BuildRunBoard(h, BoardThresholds(h.GameOf(), {})).grid->RowCount());
         }},
        {"Charts (all)",
         [](const History& h) {
             size_t points = BuildFrequencyChart(h).series.size();
             for (const std::string& name : TimeMeasureNames(h.GameOf()))
                 points +=
                     BuildMeasureChart(h, name, 20, BoardThresholds(h.GameOf(), {})).series.size();
             for (const std::string& name : DistributionMeasureNames(h.GameOf()))
                 points += BuildDistributionChart(h, name).series.size();
             return points;
         }},
    };
}

struct Figures {
    double load = 1e30;
    double distributions = 0;
    std::vector<double> views;
};

Figures Measure(const Game& game, int draws, int rounds, size_t& check) {
    const fs::path path = bench::WriteRandomHistory(
        "dravix-games-bench-" + std::string(game.name) + ".txt", draws, game);
    Figures f;
    f.distributions =
        bench::Seconds([&] { check += analyzer::stats::ExactDistributions(game).sum.ways.size(); });
    const std::vector<View> views = Views();
    f.views.assign(views.size(), 1e30);
    for (int round = 0; round < rounds; ++round) {
        History history(".", game);
        f.load = std::min(f.load, bench::Seconds([&] {
                              history.Load(path, /*sorted=*/true);
                              check += static_cast<size_t>(history.MainGrid()->RowCount());
                          }));
        for (size_t v = 0; v < views.size(); ++v)
            f.views[v] =
                std::min(f.views[v], bench::Seconds([&] { check += views[v].build(history); }));
    }
    fs::remove(path);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int sixDraws = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int kenoDraws = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    size_t check = 0;
    const Game& six = common::DravixGame();
    const Game& keno = *common::OperatorGame(3);
    const Figures a = Measure(six, sixDraws, rounds, check);
    const Figures b = Measure(keno, kenoDraws, rounds, check);

    std::printf("best of %d rounds; each view as a share of its own game's load\n", rounds);
    std::printf("%-16s %12s %10s %12s %10s %12s\n", "", "6x52", "/load", "20x80", "/load",
                "keno/6x52");
    std::printf("%-16s %10.4f s %10s %10.4f s %10s\n", "load", a.load, "", b.load, "");
    std::printf("%-16s %12d %10s %12d\n", "draws", sixDraws, "", kenoDraws);
    const std::vector<View> views = Views();
    for (size_t v = 0; v < views.size(); ++v) {
        const double ra = a.views[v] / a.load;
        const double rb = b.views[v] / b.load;
        std::printf("%-16s %10.4f s %10.3f %10.4f s %10.3f %12.2f\n", views[v].name, a.views[v], ra,
                    b.views[v], rb, rb / ra);
    }
    std::printf("%-16s %10.4f s %10.3f %10.4f s %10.3f   (once per run, counted)\n",
                "distributions", a.distributions, a.distributions / a.load, b.distributions,
                b.distributions / b.load);
    std::printf("(check %zu)\n", check);
    return 0;
}
