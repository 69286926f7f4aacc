/*
 * Settles which game is meant and how its files are named. TakeGameOption takes the game out of
 * the command line, GameOfDrawFile reads it from a file name, and ChooseGame ranks the two before
 * falling back to 6 of 52.
 */
#include "analyzer/core/game.h"

#include <iterator>
#include <vector>

namespace analyzer {

std::string GameFileName(const Game& game, std::string_view stem, std::string_view extension) {
    std::string name(stem);
    // Compared by address, so the game must be a reference to the shared kSixOf52; a copy of it
    // would get the name suffix.
    if (&game != &kSixOf52) {
        name += '_';
        name += game.name;
    }
    name += extension;
    return name;
}

const Game* GameOfDrawFile(const std::filesystem::path& path) {
    return common::GameByDrawFileName(path.filename().string());
}

GameOption TakeGameOption(std::vector<std::string>& args) {
    const std::string option = "--game";
    GameOption result;
    const auto names = [] {
        std::string list;
        for (const Game& game : kGames)
            list += (list.empty() ? "" : ", ") + std::string(game.name);
        return list;
    };
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--") break;
        std::optional<std::string> value;
        auto last = it;
        if (*it == option) {
            // A following word that starts with "--" counts as the next option, not as the game,
            // so "--game --x" is an error.
            if (std::next(it) == args.end() || std::next(it)->starts_with("--")) {
                result.error = "Error - --game needs a game: " + names() + "!";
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
        result.game = common::GameByName(*value);
        if (!result.game) {
            result.error =
                "Error - unknown game \"" + *value + "\": the games are " + names() + "!";
            return result;
        }
        // Erases one word for "--game=G" and two for "--game G". The iterator returned already
        // stands on the next word, so it is not advanced here.
        it = args.erase(it, std::next(last));
    }
    return result;
}

const Game& ChooseGame(const Game* named, const std::optional<std::filesystem::path>& drawFile) {
    if (named) return *named;
    if (drawFile) {
        if (const Game* fromName = GameOfDrawFile(*drawFile)) return *fromName;
    }
    return kSixOf52;
}

}  // namespace analyzer
