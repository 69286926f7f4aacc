// Batch export: the text a window's "Copy All" would put on the clipboard,
// for scripts and for checking the grids without a display.
//
//     dravix --export main|table|table2|numbers|runs [DRAWFILE]
//
// loads DRAWFILE (default: the draw file beside the program) as the main
// window does at start-up with "Sorted" checked, writes the "Copy All" text
// of the main window, the "Table", the "Table 2" or the "Numbers" window (as
// shown right after that start; "Numbers" with the "last N draws" of its
// settings file beside the program) or the run board (with the thresholds of
// the state file in programFolder) to out, and the messages the window would
// show to err,
// one per line.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace analyzer {

// args are the arguments after "--export". Returns the exit status: 0, 1
// when the draw file cannot be read, 2 for a wrong command line.
int RunExport(const std::vector<std::string>& args, const std::filesystem::path& programFolder,
              const std::string& decimalSeparator, std::ostream& out, std::ostream& err);

}  // namespace analyzer
