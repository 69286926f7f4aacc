// The texts `dravix --export` writes of a grid: "Copy All"'s text (cells
// joined by a space and a TAB, CR LF), or one of two formats for scripts:
//
//     tsv  cells joined by a TAB, every line ending in LF, no padding
//     csv  RFC 4180: cells joined by commas, CR LF, a cell holding a comma,
//          a double quote, a CR or an LF quoted ("a ""b""")
//
// In both script formats each cell is trimmed of codes 0 to 32 as the copies
// trim it, and columns that are empty in every row written (the main grid's
// last column) are left out at the right: no line ends in an empty field
// that no row fills.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/textgrid.h"

namespace analyzer {

enum class ExportFormat { CopyAll, Tsv, Csv };

// "tsv" or "csv" (any case); nothing for another text.
std::optional<ExportFormat> ExportFormatOf(std::string_view name);

// The text of rows 0 to lastRow of the grid in the format.
std::string FormatGrid(const TextGrid& grid, int lastRow, ExportFormat format);

// One cell of a CSV line, quoted when RFC 4180 needs it.
std::string CsvField(std::string_view cell);

// Reads a text that FormatGrid wrote in a script format back into its
// rows of cells (for tests and for checking a file).
std::vector<std::vector<std::string>> ParseExport(std::string_view text, ExportFormat format);

}  // namespace analyzer
