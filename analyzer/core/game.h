// The game a document is about, and what follows from it for the analyzer:
// the three bands of the "Table" grid, the names of the files each game
// keeps beside its draw file, and the game a draw file's name tells.
//
// A game is k different numbers drawn from 1 to n (common/games.h lists the
// four games of the lottery operator). The 6-of-52 game keeps the files it
// always had ("state_dravix.txt"); every other game adds its name
// ("state_dravix_5x42.txt").
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/stats/game.h"
#include "common/games.h"

namespace analyzer {

using common::Game;
using common::kGames;
using common::kSixOf52;

// The game as the statistics library counts it: k of n.
constexpr stats::Game CountedGame(const Game& game) {
    return {game.drawn, game.highest};
}

// The three bands of the "Table" grid: 1..n cut into thirds of ceil(n / 3)
// numbers, the last one holding what is left (1..18, 19..36, 37..52 for 52;
// 1..4, 5..8, 9..10 for 10).
constexpr std::array<stats::Band, 3> GameBands(const Game& game) {
    return stats::Thirds(CountedGame(game));
}

// A file the game keeps beside its draw file: stem + extension for the
// 6-of-52 game, stem + "_" + the game's name + extension for the others
// ("state_dravix", ".txt" gives "state_dravix_20x80.txt").
std::string GameFileName(const Game& game, std::string_view stem, std::string_view extension);

// The game whose draw file the path names ("/data/5x42.txt" is 5 of 42);
// nothing for any other file name.
const Game* GameOfDrawFile(const std::filesystem::path& path);

// The game a command line names: "--game G" (or "--game=G") taken out of
// args, wherever it stands before a "--".
struct GameOption {
    const Game* game = nullptr;  // when the option was given
    std::string error;           // a wrong command line: no G, an unknown G, or twice
};
GameOption TakeGameOption(std::vector<std::string>& args);

// The game of a document: the one named, else the one whose draw file the
// path names, else 6 of 52.
const Game& ChooseGame(const Game* named, const std::optional<std::filesystem::path>& drawFile);

}  // namespace analyzer
