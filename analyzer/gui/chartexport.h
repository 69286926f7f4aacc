// Charts for scripts: one chart of the "Charts" window written to a file,
// without a display.
//
//     dravix --chart frequency|measure:NAME|distribution:NAME --out FILE.png|FILE.svg [DRAWFILE]
//
// loads DRAWFILE (default: the draw file beside the program) as the main
// window does at start-up with "Sorted" checked and writes the chart as the
// window draws it: NAME is a measure's column header, the threshold line is
// that of the state file in programFolder, the moving average that of the
// window's settings file there. Needs a QApplication (the offscreen platform
// will do).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace analyzer {

// args are the arguments after "--chart". Returns the exit status: 0, 1
// when the draw file cannot be read or the chart not written, 2 for a wrong
// command line (an unknown chart or NAME is told with the valid names).
int RunChart(const std::vector<std::string>& args, const std::filesystem::path& programFolder,
             const std::string& decimalSeparator, std::ostream& err);

}  // namespace analyzer
