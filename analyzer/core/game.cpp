/*
 * Ties a game to its files and a document to its game. The list of a game's file names, built from
 * the naming rule, drives the renaming of a user's game, which either moves the files that exist
 * or puts them back. The choice of a game runs from the command line to the draw file's name to 6
 * of 52: the option is taken out first, and its game then goes to the two functions at the end,
 * which both give it precedence.
 */
#include "analyzer/core/game.h"

#include <iterator>
#include <ostream>
#include <system_error>
#include <vector>

#include "analyzer/core/chartdata.h"
#include "analyzer/core/drawfile.h"
#include "analyzer/core/numbersgrid.h"
#include "analyzer/core/tables.h"
#include "common/gamesfile.h"

namespace analyzer {

std::string GameFileName(const Game& game, std::string_view stem, std::string_view extension) {
    std::string name(stem);
    if (!common::IsDravixGame(game)) {
        name += '_';
        name += game.name;
    }
    name += extension;
    return name;
}

// The order is a contract: RenameGameFiles pairs the lists of two games by index, so a new file
// must stand at the same place for both.
std::vector<std::string> GameFiles(const Game& game) {
    return {DrawFileName(game), StateFileName(game), NumbersSettingsFileName(game),
            ChartsSettingsFileName(game)};
}

std::string RenameGameFiles(const std::filesystem::path& dataFolder, const Game& from,
                            const Game& to, std::vector<FileRename>* made) {
    namespace fs = std::filesystem;
    // With equal names each file would find itself as the existing target, and the rename would be
    // refused.
    if (from.name == to.name) return "";
    const std::vector<std::string> olds = GameFiles(from);
    const std::vector<std::string> news = GameFiles(to);
    std::vector<size_t> moving;
    // Looks at the files before moving one, so that a taken name leaves the folder as it was.
    for (size_t i = 0; i < olds.size(); ++i) {
        std::error_code ignored;
        // A game need not have all its files yet; an absent one is skipped and not reported in
        // made.
        if (!fs::exists(dataFolder / olds[i], ignored)) continue;
        if (fs::exists(dataFolder / news[i], ignored)) {
            std::string error = "Error - file ";
            error.append((dataFolder / news[i]).string()).append(" exists already: the game \"");
            error.append(from.name).append("\" is not renamed!");
            return error;
        }
        moving.push_back(i);
    }
    for (size_t done = 0; done < moving.size(); ++done) {
        const size_t i = moving[done];
        std::error_code why;
        fs::rename(dataFolder / olds[i], dataFolder / news[i], why);
        if (!why) continue;
        // The entries of moving before done are the renames that succeeded: when the third fails,
        // done is 2 and the first two are put back.
        std::vector<FileRename> undo;
        for (size_t j = 0; j < done; ++j)
            undo.push_back({olds[moving[j]], news[moving[j]]});
        UndoRenameGameFiles(dataFolder, undo);
        std::string error = "Error - file ";
        error.append((dataFolder / olds[i]).string()).append(" cannot be renamed: ");
        error.append(why.message()).append("! The game \"").append(from.name);
        error.append("\" is not renamed.");
        return error;
    }
    // Reached only when the whole set is moved, so an error leaves the caller's list alone;
    // entries are appended to what it holds.
    if (made) {
        for (const size_t i : moving)
            made->push_back({olds[i], news[i]});
    }
    return "";
}

void UndoRenameGameFiles(const std::filesystem::path& dataFolder,
                         const std::vector<FileRename>& made) {
    // Best effort: a file that cannot be moved back does not stop the others, and nothing is
    // reported.
    for (const FileRename& r : made) {
        std::error_code ignored;
        std::filesystem::rename(dataFolder / r.to, dataFolder / r.from, ignored);
    }
}

GameRegistry LoadGameRegistry(const std::filesystem::path& dataFolder, std::string* error) {
    return GameRegistry(common::ReadGamesFile(dataFolder / common::kGamesFileName, error));
}

GameRegistry LoadGameRegistry(const std::filesystem::path& dataFolder, std::ostream& err) {
    std::string error;
    GameRegistry registry = LoadGameRegistry(dataFolder, &error);
    // An error does not prevent a registry from being returned, so the caller can go on after the
    // message.
    if (!error.empty()) err << error << '\n';
    return registry;
}

std::string GameOptionValues() {
    return common::OperatorGameNames("|") + "|KxN|KxN+J|KxN+JxM|NAME";
}

const Game* GameOfDrawFile(const std::filesystem::path& path, const GameRegistry& registry) {
    return registry.FindByDrawFileName(path.filename().string());
}

// Test error before game: a second --game returns an error with the first game still set. On an
// error args is left partly processed, as the offending option is not erased.
GameOption TakeGameOption(std::vector<std::string>& args, const GameRegistry& registry) {
    const std::string option = "--game";
    GameOption result;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--") break;
        std::optional<std::string> value;
        // The last argument the option takes up: it stays at the option for "--game=G" and moves
        // one on for "--game G", so that one erase serves both forms.
        auto last = it;
        if (*it == option) {
            // A following argument that starts with "--" counts as an option, not as a game's
            // name; the form with "=" has no such limit.
            if (std::next(it) == args.end() || std::next(it)->starts_with("--")) {
                result.error = "Error - --game needs a game: " + registry.NameList() +
                               " or a name " + std::string(common::kShapeNameForms) + "!";
                return result;
            }
            last = std::next(it);
            value = *last;
        } else if (it->starts_with(option + "=")) {
            value = it->substr(option.size() + 1);
        }
        if (!value) {
            ++it;
            continue;
        }
        if (result.game) {
            result.error = "Error - --game is given twice!";
            return result;
        }
        std::string why;
        result.game = registry.Find(*value, &why);
        if (!result.game) {
            result.error = "Error - " + why + "!";
            return result;
        }
        // erase gives the argument after the removed ones, so the loop must not step again here.
        it = args.erase(it, std::next(last));
    }
    return result;
}

std::string DrawFileGameError(const Game* named,
                              const std::optional<std::filesystem::path>& drawFile,
                              const GameRegistry& registry) {
    if (named || !drawFile || GameOfDrawFile(*drawFile, registry)) return "";
    const std::string fileName = drawFile->filename().string();
    constexpr std::string_view kExtension = ".txt";
    if (!fileName.ends_with(kExtension)) return "";
    const std::string stem = fileName.substr(0, fileName.size() - kExtension.size());
    std::string bounds;
    // The parsed shape itself is not needed; only a text left in bounds makes the name an error.
    common::ParseGameShape(stem, &bounds);
    if (bounds.empty()) return "";
    std::string error = "Error - file ";
    error.append(drawFile->string()).append(": game \"").append(stem).append("\": ");
    error.append(bounds).append("!");
    return error;
}

// Falls back to 6 of 52 without a word, so a caller that wants a misnamed draw file reported asks
// DrawFileGameError as well.
const Game& ChooseGame(const Game* named, const std::optional<std::filesystem::path>& drawFile,
                       const GameRegistry& registry) {
    if (named) return *named;
    if (drawFile) {
        if (const Game* fromName = GameOfDrawFile(*drawFile, registry)) return *fromName;
    }
    return common::DravixGame();
}

}  // namespace analyzer
