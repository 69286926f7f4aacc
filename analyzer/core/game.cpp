#include "analyzer/core/game.h"

#include <iterator>
#include <ostream>
#include <vector>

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

GameRegistry LoadGameRegistry(const std::filesystem::path& dataFolder, std::string* error) {
    return GameRegistry(common::ReadGamesFile(dataFolder / common::kGamesFileName, error));
}

GameRegistry LoadGameRegistry(const std::filesystem::path& dataFolder, std::ostream& err) {
    std::string error;
    GameRegistry registry = LoadGameRegistry(dataFolder, &error);
    if (!error.empty()) err << error << '\n';
    return registry;
}

std::string GameOptionValues() {
    return common::OperatorGameNames("|") + "|KxN|KxN+J|KxN+JxM|NAME";
}

const Game* GameOfDrawFile(const std::filesystem::path& path, const GameRegistry& registry) {
    return registry.FindByDrawFileName(path.filename().string());
}

GameOption TakeGameOption(std::vector<std::string>& args, const GameRegistry& registry) {
    const std::string option = "--game";
    GameOption result;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--") break;
        std::optional<std::string> value;
        auto last = it;
        if (*it == option) {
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
        it = args.erase(it, std::next(last));
    }
    return result;
}

const Game& ChooseGame(const Game* named, const std::optional<std::filesystem::path>& drawFile,
                       const GameRegistry& registry) {
    if (named) return *named;
    if (drawFile) {
        if (const Game* fromName = GameOfDrawFile(*drawFile, registry)) return *fromName;
    }
    return common::DravixGame();
}

}  // namespace analyzer
