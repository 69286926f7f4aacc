#include "export.h"

#include "maingrid.h"
#include "textfile.h"

namespace analyzer {

int RunExport(const std::vector<std::string>& args, const std::filesystem::path& programFolder,
              const std::string& decimalSeparator, std::ostream& out, std::ostream& err) {
    if (args.empty() || args.size() > 2 || args[0] != "main") {
        err << "usage: dravix --export main [DRAWFILE]\n";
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
    if (!badLines.empty()) err << IncorrectLinesMessage(badLines) << '\n';

    DrawTable draws;
    TextGrid grid = MakeMainGrid();
    FillDrawTable(kept, /*sorted=*/true, draws, grid);
    SetMainGridLayout(grid);
    WriteMeasures(draws, grid, decimalSeparator);
    out << CopyAllText(grid, draws.DrawCount);
    return out.good() ? 0 : 1;
}

}  // namespace analyzer
