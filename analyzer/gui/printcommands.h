// `--print-to FILE.pdf` for the batch commands: what --export writes (any
// grid, over as many pages as it needs) and the tickets of --check (each
// with its counts) or --generate, printed into a PDF without a display or a
// printer. (--chart prints through chartexport.h.)
//
//     dravix --export main --print-to grid.pdf [DRAWFILE]
//     dravix --generate 40 --filter mine.txt --print-to tickets.pdf
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "analyzer/core/commandline.h"

namespace analyzer {

// args: the arguments after "--export" (as RunExport takes them). The exit
// status of the export, or 1 when the PDF cannot be written.
int PrintExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
                const std::string& decimalSeparator, const std::filesystem::path& pdf,
                std::ostream& err);

// Runs --check or --generate of line as RunTicketCommand does and prints
// its tickets into pdf instead of writing them out.
int PrintTicketCommand(const CommandLine& line, const std::filesystem::path& programFolder,
                       const std::filesystem::path& pdf, std::ostream& err);

}  // namespace analyzer
