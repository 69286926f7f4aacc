// Charts for scripts: one chart of the "Charts" window written to a file,
// without a display.
//
//     dravix --chart frequency|measure:NAME|distribution:NAME --out FILE.png|FILE.svg
//            [--game G] [DRAWFILE]
//            [--as-of N]
//
// loads DRAWFILE (default: the game's draw file beside the program) of the
// game G (default: the game DRAWFILE is named for, else 6x52) as the main
// window does at start-up with "Sorted" checked and writes the chart as the
// window draws it: NAME is a measure's column header, the threshold line is
// that of the state file in programFolder, the moving average that of the
// window's settings file there. Needs a QApplication (the offscreen platform
// will do). With --as-of N the chart is that of the file cut at the newest
// draw numbered N (asof.h); a number no draw carries is exit status 2.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace analyzer {

// args are the arguments after "--chart", --as-of among them. Returns the exit status: 0, 1
// when the draw file cannot be read or the chart not written, 2 for a wrong
// command line (an unknown chart or NAME is told with the valid names).
// printTo: "--print-to FILE.pdf", the chart printed into that PDF (with
// or instead of --out's file).
int RunChart(std::vector<std::string> args, const std::filesystem::path& programFolder,
             const std::string& decimalSeparator, std::ostream& err,
             const std::optional<std::filesystem::path>& printTo = std::nullopt);

}  // namespace analyzer
