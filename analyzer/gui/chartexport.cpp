#include "analyzer/gui/chartexport.h"

#include "analyzer/core/chartdata.h"
#include "analyzer/core/drawfile.h"
#include "analyzer/core/history.h"
#include "analyzer/core/runboard.h"
#include "analyzer/core/tables.h"
#include "analyzer/gui/chartview.h"

namespace analyzer {
namespace {

constexpr char kUsage[] =
    "usage: dravix --chart frequency|measure:NAME|distribution:NAME --out FILE.png|FILE.svg "
    "[DRAWFILE]\n";

bool HasImageSuffix(const std::filesystem::path& path) {
    std::string suffix = path.extension().string();
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return suffix == ".png" || suffix == ".svg";
}

// The chart of the document, written to out.
int WriteChart(const History& history, ChartRequest request,
               const std::filesystem::path& programFolder, const std::filesystem::path& out,
               std::ostream& err) {
    request.movingAverage =
        ReadChartSettings(programFolder / kChartsSettingsFileName).movingAverage;
    const ChartModel model =
        BuildChart(history, request, BoardThresholds(programFolder / kStateFileName));
    std::string error;
    if (!SaveChart(model, out, kChartImageSize, &error)) {
        err << StateFileNotWrittenMessage(out.string()) << (error.empty() ? "" : " (" + error + ")")
            << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int RunChart(const std::vector<std::string>& args, const std::filesystem::path& programFolder,
             const std::string& decimalSeparator, std::ostream& err) {
    std::optional<std::filesystem::path> out;
    std::optional<std::filesystem::path> drawFile;
    bool wrong = args.empty();
    for (size_t i = 1; i < args.size() && !wrong; ++i) {
        if (args[i] == "--out" && i + 1 < args.size() && !out) {
            out = args[++i];
        } else if (!drawFile && !args[i].starts_with("--")) {
            drawFile = args[i];
        } else {
            wrong = true;
        }
    }
    if (wrong || !out) {
        err << kUsage;
        return 2;
    }
    const std::optional<ChartRequest> request = ParseChartRequest(args[0]);
    if (!request) {
        err << "dravix: " << ChartRequestError(args[0]) << '\n' << kUsage;
        return 2;
    }
    if (!HasImageSuffix(*out)) {
        err << "dravix: the chart is written as PNG or SVG: name a file ending in .png or .svg\n"
            << kUsage;
        return 2;
    }

    // The one document the chart is built from.
    History history(decimalSeparator);
    const LoadReport report =
        history.Load(drawFile ? *drawFile : programFolder / DrawFileName(), /*sorted=*/true);
    for (const std::string& message : report.messages)
        err << message << '\n';
    if (!report.read) return 1;
    return WriteChart(history, *request, programFolder, *out, err);
}

}  // namespace analyzer
