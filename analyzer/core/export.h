// Batch export: the text a window's "Copy All" would put on the clipboard,
// for scripts and for checking the grids without a display.
//
//     dravix --export main|table|table2|numbers|runs [--game G] [--as-of N] [DRAWFILE]
//
// loads DRAWFILE (default: the game's draw file beside the program) of the
// game G (default: the game DRAWFILE is named for, else 6x52) as the main
// window does at start-up with "Sorted" checked, writes the "Copy All" text
// of the main window, the "Table", the "Table 2" or the "Numbers" window (as
// shown right after that start; "Numbers" with the "last N draws" of its
// settings file beside the program) or the run board (with the thresholds of
// the state file in programFolder) to out, and the messages the window would
// show to err,
// one per line.
//
// With "--as-of N" (asof.h), the export is that of the draw file cut at the
// newest draw numbered N: every line newer than it removed ("main" too: the
// rows of that draw and the older ones). The load's messages are still the
// whole file's. "runs" adds the "Next draw" column, and its summary line
// goes to err after the messages, as the window shows it above the board.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace analyzer {

// args are the arguments after "--export". Returns the exit status: 0, 1
// when the draw file cannot be read, 2 for a wrong command line or an N that
// no draw carries.
int RunExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
              const std::string& decimalSeparator, std::ostream& out, std::ostream& err);

}  // namespace analyzer
