#include "analyzer/core/export.h"

#include "analyzer/core/asof.h"
#include "analyzer/core/history.h"
#include "analyzer/core/maingrid.h"
#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/runboard.h"

namespace analyzer {

int RunExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
              const std::string& decimalSeparator, std::ostream& out, std::ostream& err) {
    const AsOfOption asOfOption = TakeAsOfOption(args);
    const GameOption gameOption = TakeGameOption(args);
    const bool known =
        !args.empty() && (args[0] == "main" || args[0] == "table" || args[0] == "table2" ||
                          args[0] == "numbers" || args[0] == "runs");
    for (const std::string* error : {&asOfOption.error, &gameOption.error})
        if (!error->empty()) err << *error << '\n';
    if (!asOfOption.error.empty() || !gameOption.error.empty() || !known || args.size() > 2) {
        err << "usage: dravix --export main|table|table2|numbers|runs [DRAWFILE]\n"
               "       --as-of N before or after --export: as of the newest draw numbered N\n"
               "       --game 5x42|6x52|3x10|20x80: the game (else the one DRAWFILE is named\n"
               "       for, else 6x52)\n";
        return 2;
    }
    const std::optional<std::filesystem::path> named =
        args.size() == 2 ? std::optional(std::filesystem::path(args[1])) : std::nullopt;
    const Game& game = ChooseGame(gameOption.game, named);
    const std::filesystem::path path = named.value_or(programFolder / DrawFileName(game));
    History full(decimalSeparator, game);
    // As of a draw, everything below is the export of the file cut at it.
    AsOfDocument asOf;
    if (const int status = LoadAsOf(path, asOfOption, full, asOf, err)) return status;
    const History& history = asOf.Analysed(full);

    if (args[0] == "main") {
        history.WriteMainCopyAll(out);
    } else if (args[0] == "numbers") {
        // With the "last N draws" the window keeps beside the program.
        const TextGrid grid = BuildNumbersGrid(
            history, ReadRecentCount(programFolder / NumbersSettingsFileName(game)));
        out << CopyAllText(grid, grid.RowCount() - 1);
    } else if (args[0] == "runs") {
        // The thresholds of "State" from the state file in the program's
        // folder, as the window reads them at its first show; as of a draw,
        // with the "Next draw" column and its summary as the window shows them.
        std::optional<BoardNextDraw> next;
        if (asOf.slot) next = NextDrawAfter(full, *asOf.slot);
        const RunBoard board = BuildRunBoard(
            history, BoardThresholds(game, programFolder / StateFileName(game)), next);
        for (const std::string& message : board.messages)
            err << message << '\n';
        if (!board.summary.empty()) err << board.summary << '\n';
        out << CopyAllText(*board.grid, RunBoardRows(game));
    } else {
        // The statistics window's grid as its first show builds it.
        const auto which = args[0] == "table" ? StatisticsGrid::Table : StatisticsGrid::Table2;
        out << CopyAllText(*history.Grid(which), history.DrawCount());
    }
    return out.good() ? 0 : 1;
}

}  // namespace analyzer
