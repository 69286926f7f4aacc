/*
 * Runs an import as a chain of stages: find the game, parse the options, read the source, convert
 * it, replace the draw file. Each stage returns as soon as it fails, so the target is not replaced
 * unless the conversion succeeded. Mistakes in the options are reported with the usage text before
 * the source is read.
 */
#include "analyzer/core/importcommand.h"

#include "analyzer/core/drawfile.h"
#include "analyzer/core/game.h"
#include "common/importer.h"
#include "common/replacedrawfile.h"
#include "common/textfile.h"

namespace analyzer {

namespace fs = std::filesystem;

int RunImport(const CommandLine& line, const fs::path& dataFolder, std::ostream& err) {
    const GameRegistry registry = LoadGameRegistry(dataFolder, err);
    const std::optional<std::string> gameName = line.Value("--game");
    if (!gameName) {
        err << "Error - --import needs --game G, the game of the draws!\n" << UsageText();
        return 2;
    }
    // TakeGameOption works on an argument list, so the value already parsed is packed into one
    // again.
    std::vector<std::string> option{"--game", *gameName};
    const GameOption game = TakeGameOption(option, registry);
    if (!game.error.empty()) {
        err << game.error << '\n' << UsageText();
        return 2;
    }
    common::ImportOptions options;
    const std::string optionsError = common::ParseImportOptions(
        line.Value("--separator").value_or(""), line.Value("--date-format").value_or(""),
        line.Value("--columns").value_or(""), options);
    if (!optionsError.empty()) {
        err << optionsError << '\n' << UsageText();
        return 2;
    }
    // Dereferenced without a check: the caller must have found --import on the line before
    // calling.
    const std::string file = *line.Value("--import");
    const std::optional<std::string> bytes = common::ReadFileBytes(file);
    if (!bytes) {
        err << "Error - file " << file << " not found!\n";
        return 1;
    }
    const common::ImportResult result =
        common::ImportHistory(*bytes, *game.game, options, registry.All());
    // Printed before the error is tested, so a failed import gets its report too.
    err << common::ImportReport(result, *game.game);
    if (!result.error.empty()) return 1;

    // A relative --out is resolved against the current directory; only the default name is placed
    // in dataFolder.
    const fs::path out =
        line.Value("--out").value_or((dataFolder / DrawFileName(*game.game)).string());
    const common::ReplaceOutcome written =
        common::ReplaceDrawFile(out, common::DrawFileText(result, *game.game));
    switch (written.status) {
        case common::ReplaceOutcome::Status::Unchanged:
            err << out.string() << " already holds these draws: left as it is.\n";
            return 0;
        case common::ReplaceOutcome::Status::Written:
            err << "Written: " << out.string();
            if (!written.backup.empty())
                err << " (the old one kept as " << written.backup.string() << ")";
            err << ".\n";
            return 0;
        // Leaves the switch for the shared error exit below; the other two cases have returned 0.
        case common::ReplaceOutcome::Status::Failed:
            break;
    }
    err << written.error << '\n';
    return 1;
}

}  // namespace analyzer
