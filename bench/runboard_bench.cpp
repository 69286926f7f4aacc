// The run board of a long history against the main window's load of it:
// the time from the board window's show to its filled grid (the "Table" and
// "Table 2" grids built, nineteen measures over every draw) against the
// main window's start-up step on the same file (read, check, draw table,
// main grid shown), both in the same process on Qt's offscreen platform.
//
//     runboard_bench [DRAWS]     default 100000
//
// Each round reloads the file with the board hidden, then shows the board;
// the best of nine rounds of each is printed, and their ratio.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "analyzer/gui/dravixwindows.h"
#include "bench/bench_history.h"

namespace {

namespace fs = std::filesystem;

// draws random draws of six distinct numbers, newest first.
void WriteHistory(const fs::path& path, int draws) {
    std::mt19937 random(12);
    std::ofstream out(path, std::ios::binary);
    int numbers[52];
    for (int i = draws; i >= 1; --i) {
        for (int k = 0; k < 52; ++k)
            numbers[k] = k + 1;
        for (int k = 0; k < 6; ++k)
            std::swap(numbers[k], numbers[k + static_cast<int>(random() % (52u - k))]);
        out << i << ' ' << (i % 28 + 1) << ".0" << (i % 9 + 1) << '.' << (1990 + i % 30);
        for (int k = 0; k < 6; ++k)
            out << ' ' << numbers[k];
        out << "\r\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const fs::path folder = fs::temp_directory_path() / "dravix-runboard-bench";
    fs::create_directories(folder);
    WriteHistory(folder / "6x52.txt", draws);
    analyzer::MainWindowSettings settings;
    settings.programFolder = folder;
    settings.listenForUpdates = false;
    analyzer::DravixWindows windows(settings);
    if (windows.history.DrawCount() != draws) {
        std::fprintf(stderr, "the history holds %d draws, not %d\n", windows.history.DrawCount(),
                     draws);
        return 1;
    }

    double load = 1e9;
    double board = 1e9;
    for (int round = 0; round < 9; ++round) {
        windows.runBoardWindow.hide();
        load = std::min(load, bench::Seconds([&] { windows.mainWindow.FormCreate(); }));
        board = std::min(board, bench::Seconds([&] {
                             windows.runBoardWindow.show();
                             QApplication::processEvents();
                         }));
    }
    std::printf("%d draws: main window's load %.3f s, run board %.3f s, board/load %.2f\n", draws,
                load, board, board / load);
    fs::remove_all(folder);
    return 0;
}
