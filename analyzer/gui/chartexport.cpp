/*
 * Turns the arguments after "--chart" into one chart, saved as an image, printed to a PDF, or
 * both. RunChart first takes the game and as-of options out of the arguments, then reads the
 * chart's name, the output and the draw file from what is left. The checks of the command line end
 * with status 2 and come before LoadAsOf, so a mistyped command loads no draws. WriteChart then
 * builds a single model that both outputs share.
 */
#include "analyzer/gui/chartexport.h"

#include "analyzer/core/asof.h"
#include "analyzer/core/chartdata.h"
#include "analyzer/core/drawfile.h"
#include "analyzer/core/history.h"
#include "analyzer/core/runboard.h"
#include "analyzer/core/tables.h"
#include "analyzer/gui/chartview.h"
#include "analyzer/gui/printing.h"

namespace analyzer {
namespace {

std::string Usage() {
    return "usage: dravix --chart frequency|measure:NAME|distribution:NAME --out FILE.png|FILE.svg "
           "[DRAWFILE]\n"
           "       --as-of N before or after --chart: as of the newest draw numbered N\n"
           "       --game " +
           GameOptionValues() +
           ": the game (else the one DRAWFILE is named for, else "
           "6x52;\n"
           "       NAME: a game of the games file)\n";
}

bool HasImageSuffix(const std::filesystem::path& path) {
    std::string suffix = path.extension().string();
    // Only ASCII letters are folded, so "chart.PNG" passes as ".png" whatever the locale.
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return suffix == ".png" || suffix == ".svg";
}

// The chart of the document, written to out and printed to printTo.
int WriteChart(const History& history, ChartRequest request,
               const std::filesystem::path& programFolder,
               const std::optional<std::filesystem::path>& out,
               const std::optional<std::filesystem::path>& printTo, std::ostream& err) {
    const Game& game = history.GameOf();
    // The moving average comes from the game's settings file in programFolder and replaces
    // whatever the request held.
    request.movingAverage =
        ReadChartSettings(programFolder / ChartsSettingsFileName(game), game).movingAverage;
    const ChartModel model =
        BuildChart(history, request, BoardThresholds(game, programFolder / StateFileName(game)));
    std::string error;
    // The image goes first: when it fails the PDF is not tried, and when the PDF fails an image
    // already saved stays on disk.
    if (out && !SaveChart(model, *out, kChartImageSize, &error)) {
        err << StateFileNotWrittenMessage(out->string())
            << (error.empty() ? "" : " (" + error + ")") << '\n';
        return 1;
    }
    if (printTo && !PrintToPdf(
                       *printTo, QPageLayout::Landscape,
                       [&](QPrinter& printer) { return PrintChart(printer, model); }, &error)) {
        err << StateFileNotWrittenMessage(printTo->string())
            << (error.empty() ? "" : " (" + error + ")") << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int RunChart(std::vector<std::string> args, const std::filesystem::path& programFolder,
             const std::string& decimalSeparator, std::ostream& err,
             const std::optional<std::filesystem::path>& printTo) {
    // Both options must be out of args before the loop below, which refuses other words starting
    // with "--" and counts on args[0] being the chart.
    const AsOfOption asOfOption = TakeAsOfOption(args);
    const GameRegistry registry = LoadGameRegistry(programFolder, err);
    const GameOption gameOption = TakeGameOption(args, registry);
    for (const std::string* error : {&asOfOption.error, &gameOption.error}) {
        if (!error->empty()) {
            err << *error << '\n' << Usage();
            return 2;
        }
    }
    std::optional<std::filesystem::path> out;
    std::optional<std::filesystem::path> drawFile;
    // Empty args count as wrong here, so args[0] further down is read only when it exists.
    bool wrong = args.empty();
    for (size_t i = 1; i < args.size() && !wrong; ++i) {
        // For "frequency --out a.png draws.txt", i = 1 takes a.png and steps over it, and i = 3
        // takes draws.txt. A second --out, or one with no word after it, falls through to the last
        // branch and is refused.
        if (args[i] == "--out" && i + 1 < args.size() && !out) {
            out = args[++i];
        } else if (!drawFile && !args[i].starts_with("--")) {
            drawFile = args[i];
        } else {
            wrong = true;
        }
    }
    if (wrong || (!out && !printTo)) {
        err << Usage();
        return 2;
    }
    if (const std::string why = DrawFileGameError(gameOption.game, drawFile, registry);
        !why.empty()) {
        err << why << '\n';
        return 2;
    }
    const Game& game = ChooseGame(gameOption.game, drawFile, registry);
    const std::optional<ChartRequest> request = ParseChartRequest(args[0], game);
    if (!request) {
        err << "dravix: " << ChartRequestError(args[0], game) << '\n' << Usage();
        return 2;
    }
    // Only the distribution charts are held to this limit; the other kinds go on for the same
    // game.
    if (const std::string tooMany = common::ExactCountError(game);
        request->kind == ChartKind::Distribution && !tooMany.empty()) {
        err << tooMany << '\n';
        return 2;
    }
    if (out && !HasImageSuffix(*out)) {
        err << "dravix: the chart is written as PNG or SVG: name a file ending in .png or .svg\n"
            << Usage();
        return 2;
    }

    // The one document the chart is built from: the file's, or as of a draw
    // the document of the file cut at it.
    const std::filesystem::path path = drawFile ? *drawFile : programFolder / DrawFileName(game);
    History full(decimalSeparator, game);
    AsOfDocument asOf;
    // Any status but 0 becomes the exit status as it is.
    if (const int status = LoadAsOf(path, asOfOption, full, asOf, err)) return status;
    return WriteChart(asOf.Analysed(full), *request, programFolder, out, printTo, err);
}

}  // namespace analyzer
