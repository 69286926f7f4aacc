/*
 * Builds one grid of a draw file as an export and writes it. BuildExport takes the options out of
 * the arguments, settles the game and the file, loads the draws, cuts them at the --as-of draw if
 * one was asked for, and picks the grid; RunExport then formats the result to out. Messages go to
 * err, so out carries the grid alone. A request without exported has failed, and its status says
 * how; a null grid tells RunExport to write the main grid straight from the document.
 */
#include "analyzer/core/export.h"

#include <algorithm>

#include "analyzer/core/asof.h"
#include "analyzer/core/history.h"
#include "analyzer/core/maingrid.h"
#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/runboard.h"

namespace analyzer {
namespace {

// A name added here needs a branch in BuildExport too: the last branch there takes whatever is
// left as table or table2, so an unhandled name would export "Table 2".
constexpr const char* kGrids[] = {"main", "table", "table2", "numbers", "pairs", "triples", "runs"};

// "--format F" or "--format=F" taken out of args (before a "--").
struct FormatOption {
    ExportFormat format = ExportFormat::CopyAll;
    std::string error;
};
FormatOption TakeFormatOption(std::vector<std::string>& args) {
    FormatOption result;
    bool given = false;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--") break;
        std::optional<std::string> value;
        // last is the final argument to erase: the current one for --format=csv, the one after it
        // for --format csv.
        auto last = it;
        if (*it == "--format") {
            if (std::next(it) == args.end() || std::next(it)->starts_with("--")) {
                result.error = "Error - --format needs a format!";
                return result;
            }
            last = std::next(it);
            value = *last;
        } else if (it->starts_with("--format=")) {
            value = it->substr(9);
        }
        if (!value) {
            ++it;
            continue;
        }
        const std::optional<ExportFormat> format = ExportFormatOf(*value);
        if (!format) {
            result.error = "Error - unknown format \"" + *value + "\": tsv or csv!";
            return result;
        }
        if (given) {
            result.error = "Error - --format is given twice!";
            return result;
        }
        given = true;
        result.format = *format;
        // erase returns the argument after the removed ones, so the loop goes on from there
        // without a step of its own.
        it = args.erase(it, std::next(last));
    }
    return result;
}

std::shared_ptr<const TextGrid> Shared(TextGrid grid) {
    return std::make_shared<const TextGrid>(std::move(grid));
}

}  // namespace

ExportRequest BuildExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
                          const std::string& decimalSeparator, std::ostream& err, bool mainGrid) {
    ExportRequest request;
    // Each Take call removes its option from args, so that afterwards args[0] is the grid and
    // args[1], if there, the draw file. The registry is loaded before --game is read because that
    // option may name a game of the games file.
    const AsOfOption asOfOption = TakeAsOfOption(args);
    const GameRegistry registry = LoadGameRegistry(programFolder, err);
    const GameOption gameOption = TakeGameOption(args, registry);
    const FormatOption formatOption = TakeFormatOption(args);
    request.format = formatOption.format;
    const bool known = !args.empty() &&
                       std::find(std::begin(kGrids), std::end(kGrids), args[0]) != std::end(kGrids);
    // Each option error is printed, not just the first, ahead of the usage text.
    for (const std::string* error : {&asOfOption.error, &gameOption.error, &formatOption.error})
        if (!error->empty()) err << *error << '\n';
    if (!asOfOption.error.empty() || !gameOption.error.empty() || !formatOption.error.empty() ||
        !known || args.size() > 2) {
        err << "usage: dravix --export main|table|table2|numbers|pairs|triples|runs [DRAWFILE]\n"
               "       --as-of N before or after --export: as of the newest draw numbered N\n"
               "       --game "
            << GameOptionValues()
            << ": the game (else the one DRAWFILE is named\n"
               "       for, else 6x52; NAME: a game of the games file)\n"
               "       --format tsv|csv: for scripts (else the text \"Copy All\" copies)\n";
        request.status = 2;
        return request;
    }
    const std::optional<std::filesystem::path> named =
        args.size() == 2 ? std::optional(std::filesystem::path(args[1])) : std::nullopt;
    if (const std::string why = DrawFileGameError(gameOption.game, named, registry); !why.empty()) {
        err << why << '\n';
        request.status = 2;
        return request;
    }
    const Game& game = ChooseGame(gameOption.game, named, registry);
    const std::filesystem::path path = named.value_or(programFolder / DrawFileName(game));
    History full(decimalSeparator, game);
    // As of a draw, everything below is the export of the file cut at it.
    AsOfDocument asOf;
    // A nonzero status from LoadAsOf ends the build here, with document and exported unset.
    if ((request.status = LoadAsOf(path, asOfOption, full, asOf, err))) return request;
    std::optional<BoardNextDraw> next;
    // Taken from full because the cut history no longer has the newer draws, and before the next
    // statement, which may move full away.
    if (asOf.slot) next = NextDrawAfter(full, *asOf.slot);
    request.document =
        std::make_shared<const History>(asOf.cut ? std::move(*asOf.cut) : std::move(full));
    const History& history = *request.document;

    ExportedGrid exported;
    const std::string& grid = args[0];
    if (grid == "main") {
        // The main grid is built only when the caller asks for it or a script format needs its
        // cells; otherwise it stays null and RunExport has the document write the text.
        const bool build = mainGrid || request.format != ExportFormat::CopyAll;
        exported = {build ? history.MainGrid() : nullptr, history.DrawCount(),
                    "Dravix " + std::string(game.name)};
    } else if (grid == "numbers" || grid == "pairs" || grid == "triples") {
        TextGrid built =
            grid == "pairs" ? BuildPairsGrid(history)
            : grid == "triples"
                ? BuildTriplesGrid(history)
                // With the "last N draws" the window keeps beside
                // the program; a second pool as a block of its own below.
                : BuildNumbersExportGrid(
                      history, ReadRecentCount(programFolder / NumbersSettingsFileName(game)));
        // Rows count from 0, so 10 rows end at row 9; this is read before built is moved into
        // Shared.
        const int last = built.RowCount() - 1;
        const char* title = grid == "pairs" ? "Pairs" : grid == "triples" ? "Triples" : "Numbers";
        exported = {Shared(std::move(built)), last, title};
    } else if (grid == "runs") {
        // The thresholds of "State" from the state file in the program's
        // folder, as the window reads them at its first show; as of a draw,
        // with the "Next draw" column and its summary as the window shows them.
        const RunBoard board = BuildRunBoard(
            history, BoardThresholds(game, programFolder / StateFileName(game)), next);
        for (const std::string& message : board.messages)
            err << message << '\n';
        if (!board.summary.empty()) err << board.summary << '\n';
        exported = {board.grid, RunBoardRows(game), "Run board"};
    } else {
        // The statistics window's grid as its first show builds it.
        const bool table = grid == "table";
        exported = {history.Grid(table ? StatisticsGrid::Table : StatisticsGrid::Table2),
                    history.DrawCount(), table ? "Table" : "Table 2"};
    }
    request.exported = std::move(exported);
    return request;
}

int RunExport(std::vector<std::string> args, const std::filesystem::path& programFolder,
              const std::string& decimalSeparator, std::ostream& out, std::ostream& err) {
    const ExportRequest request =
        BuildExport(std::move(args), programFolder, decimalSeparator, err, /*mainGrid=*/false);
    if (!request.exported) return request.status;
    if (request.exported->grid) {
        out << FormatGrid(*request.exported->grid, request.exported->lastRow, request.format);
    } else {
        request.document->WriteMainCopyAll(out);
    }
    // A failed write to out gives 1; a refused request has already returned its own status above.
    return out.good() ? 0 : 1;
}

}  // namespace analyzer
