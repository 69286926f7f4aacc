// The import from the command line: a history file of another source into
// the draw file of a game (common/importer.h).
//
//     dravix --import FILE --game G [--out DRAWFILE]
//            [--separator S] [--date-format F] [--columns C]
//
// writes DRAWFILE (default: the game's draw file in the data folder),
// replaced atomically with the old one kept under its backup name
// (common/replacedrawfile.h). What was detected, how many draws and the
// lines left out go to err.
#pragma once

#include <filesystem>
#include <ostream>

#include "analyzer/core/commandline.h"

namespace analyzer {

// Returns the exit status: 0 when written (or unchanged), 1 when FILE
// cannot be read, holds no draw of the game or DRAWFILE cannot be written,
// 2 for a wrong command line.
int RunImport(const CommandLine& line, const std::filesystem::path& dataFolder, std::ostream& err);

}  // namespace analyzer
