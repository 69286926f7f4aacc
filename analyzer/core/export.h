// Batch export: the text a window's "Copy All" would put on the clipboard,
// for scripts and for checking the grids without a display.
//
//     dravix --export main|table|table2|numbers|pairs|triples|runs [--format tsv|csv]
//            [--game G] [--as-of N] [DRAWFILE]
//
// loads DRAWFILE (default: the game's draw file beside the program) of the
// game G (default: the game DRAWFILE is named for, else 6x52) as the main
// window does at start-up with "Sorted" checked, writes the "Copy All" text
// of the main window, the "Table", the "Table 2" or the "Numbers" window (as
// shown right after that start; "Numbers" with the "last N draws" of its
// settings file beside the program), of its "Pairs" or "Triples" tab, or the
// run board (with the thresholds of the state file in programFolder) to out,
// and the messages the window would show to err, one per line. "--format
// tsv" or "csv" writes the same cells for scripts instead (exportformat.h).
//
// With "--as-of N" (asof.h), the export is that of the draw file cut at the
// newest draw numbered N: every line newer than it removed ("main" too: the
// rows of that draw and the older ones). The load's messages are still the
// whole file's. "runs" adds the "Next draw" column, and its summary line
// goes to err after the messages, as the window shows it above the board.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analyzer/core/exportformat.h"
#include "analyzer/core/textgrid.h"

namespace analyzer {

// A grid an export writes: rows 0 to lastRow of grid, and the window's name
// ("Dravix 6x52", "Table") for a printed page's title.
struct ExportedGrid {
    std::shared_ptr<const TextGrid> grid;
    int lastRow = 0;
    std::string title;
};

// What the arguments after "--export" ask for, loaded and built: the grid,
// or the exit status (1 when the draw file cannot be read or is of another
// game, 2 for a wrong command line or an N that no draw carries) with the
// messages written to err. format receives "--format"'s choice.
class History;
struct ExportRequest {
    std::optional<ExportedGrid> exported;
    // The document exported (as of the draw asked for); with "main" in Copy
    // All's text and !mainGrid, the grid is left unbuilt (exported->grid
    // null): History::WriteMainCopyAll writes it row by row.
    std::shared_ptr<const History> document;
    ExportFormat format = ExportFormat::CopyAll;
    int status = 0;
};
ExportRequest BuildExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
                          const std::string& decimalSeparator, std::ostream& err,
                          bool mainGrid = true);

// args are the arguments after "--export". Returns the exit status: 0, 1
// when the draw file cannot be read (or its lines are another game's), 2 for
// a wrong command line or an N that no draw carries.
int RunExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
              const std::string& decimalSeparator, std::ostream& out, std::ostream& err);

}  // namespace analyzer
