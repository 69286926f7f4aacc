/*
 * Builds the main grid from a draw file without a window and writes it, or one of two tables
 * derived from it, to out as text. Lines pass from KeepCorrectLines into the DrawTable and grid,
 * then WriteMeasures runs before either table is built. Messages go to err, so out carries only
 * the grid.
 */
#include "export.h"

#include "maingrid.h"
#include "tables.h"
#include "textfile.h"

namespace analyzer {

int RunExport(const std::vector<std::string>& args, const std::filesystem::path& programFolder,
              const std::string& decimalSeparator, std::ostream& out, std::ostream& err) {
    // The emptiness test comes first, since args[0] does not exist without arguments.
    const bool known =
        !args.empty() && (args[0] == "main" || args[0] == "table" || args[0] == "table2");
    if (!known || args.size() > 2) {
        err << "usage: dravix --export main|table|table2 [DRAWFILE]\n";
        return 2;
    }
    const std::filesystem::path path =
        args.size() == 2 ? std::filesystem::path(args[1]) : programFolder / DrawFileName();
    auto lines = common::ReadTextLines(path);
    if (!lines) {
        err << FileNotFoundMessage(path.string()) << '\n';
        return 1;
    }
    std::string badLines;
    const std::vector<DrawLine> kept = KeepCorrectLines(*lines, badLines);
    // Incorrect lines are only reported; the export goes on with the lines kept.
    if (!badLines.empty()) err << IncorrectLinesMessage(badLines) << '\n';

    DrawTable draws;
    TextGrid grid = MakeMainGrid();
    FillDrawTable(kept, /*sorted=*/true, draws, grid);
    SetMainGridLayout(grid);
    WriteMeasures(draws, grid, decimalSeparator);
    if (args[0] == "main") {
        out << CopyAllText(grid, draws.DrawCount);
    } else {
        // The statistics window's grid as its first show builds it.
        TextGrid table(args[0] == "table" ? kTableColumns : kTable2Columns, 2,
                       kTableDefaultColWidth);
        if (args[0] == "table") {
            BuildNumberTable(draws, grid, table);
        } else {
            BuildEvenTable(draws, grid, table);
        }
        out << CopyAllText(table, draws.DrawCount);
    }
    // A write failure the stream has noticed becomes exit status 1.
    return out.good() ? 0 : 1;
}

}  // namespace analyzer
