// Every chart of the "Charts" window against the main window's own load of
// the same file: a draw file of 100,000 draws (or DRAWS), loaded as the main
// window loads it (read, check every line, the draw table, the main grid),
// then every chart built from that document as the window builds it at a
// reload: number frequency, each of the 24 measures over time and each of
// the 7 measures against its exact distribution. Measured twice: the chart
// models alone (series, axes, titles), and the models turned into Qt Charts
// objects as well (not painted).
//
//     charts_bench [DRAWS] [ROUNDS]     default 100000 draws, 7 rounds
//
// The exact distributions are computed once per program run, before the
// rounds; their one-off time is printed apart. Prints the best round of each
// and the ratios to the load: of all the charts together, of the slowest
// single chart (the window shows one chart at a time), and of all of them
// with their Qt Charts objects. Below 1 means ready before the main window
// has finished loading.
#include <QApplication>
#include <QChart>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/core/chartdata.h"
#include "analyzer/core/history.h"
#include "analyzer/gui/chartview.h"
#include "analyzer/stats/distributions.h"
#include "bench/bench_history.h"

namespace {

namespace fs = std::filesystem;

// Every chart the window can show, with the window's default moving average
// and the "State" window's starting thresholds.
std::vector<analyzer::ChartRequest> EveryChart() {
    using analyzer::ChartKind;
    std::vector<analyzer::ChartRequest> all{{ChartKind::Frequency, {}, 20}};
    for (const std::string& name : analyzer::TimeMeasureNames(common::DravixGame()))
        all.push_back({ChartKind::Measure, name, 20});
    for (const std::string& name : analyzer::DistributionMeasureNames(common::DravixGame()))
        all.push_back({ChartKind::Distribution, name, 20});
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path path =
        bench::WriteRandomHistory("dravix-charts-bench.txt", draws, common::DravixGame());
    const std::vector<analyzer::ChartRequest> charts = EveryChart();
    const std::vector<std::string> thresholds(14, "1");

    const double exact =
        bench::Seconds([] { analyzer::stats::ExactDistributions(common::DravixGame()); });
    double load = 1e30;
    double models = 1e30;
    double qtCharts = 1e30;
    double slowest = 1e30;  // the slowest single chart model of a round
    size_t check = 0;
    for (int round = 0; round < rounds; ++round) {
        analyzer::History history(".", common::DravixGame());
        load = std::min(load, bench::Seconds([&] {
                            history.Load(path, /*sorted=*/true);
                            check += static_cast<size_t>(history.MainGrid()->RowCount());
                        }));
        std::vector<analyzer::ChartModel> built;
        double roundSlowest = 0;
        models = std::min(models, bench::Seconds([&] {
                              for (const analyzer::ChartRequest& r : charts) {
                                  const double one = bench::Seconds([&] {
                                      built.push_back(analyzer::BuildChart(history, r, thresholds));
                                  });
                                  roundSlowest = std::max(roundSlowest, one);
                              }
                          }));
        slowest = std::min(slowest, roundSlowest);
        qtCharts = std::min(qtCharts, bench::Seconds([&] {
                                for (const analyzer::ChartRequest& r : charts) {
                                    const analyzer::ChartModel model =
                                        analyzer::BuildChart(history, r, thresholds);
                                    std::unique_ptr<QChart> chart(analyzer::MakeChart(model));
                                    check += static_cast<size_t>(chart->series().size());
                                }
                            }));
        for (const analyzer::ChartModel& m : built)
            check += m.series.size();
    }
    fs::remove(path);
    std::printf(
        "%d draws, %zu charts, best of %d: load %.4f s   every chart model %.4f s (slowest one "
        "%.4f s)   with Qt Charts objects %.4f s\n"
        "every chart/load %.3f   slowest chart/load %.3f   every chart with Qt Charts/load %.3f\n"
        "(exact distributions, once per run: %.4f s; check %zu)\n",
        draws, charts.size(), rounds, load, models, slowest, qtCharts, models / load,
        slowest / load, qtCharts / load, exact, check);
    return 0;
}
