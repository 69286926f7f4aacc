// The game a document is about, and what follows from it for the analyzer:
// the three bands of the "Table" grid, the names of the files each game
// keeps beside its draw file, and the game a command line or a draw file's
// name tells.
//
// The games are the registry's (common/games.h): the four operator games,
// the user's games of the games file in the data folder, and any game a
// shape name gives ("6x49", "5x50+2x12"). The 6-of-52 game keeps the files
// it always had ("state_dravix.txt"); every other game adds its name
// ("state_dravix_5x42.txt").
#pragma once

#include <array>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/stats/bands.h"
#include "common/games.h"

namespace analyzer {

using common::Game;
using common::GameRegistry;

// The three bands of the "Table" grid: 1..n cut into thirds of ceil(n / 3)
// numbers, the last one holding what is left (1..18, 19..36, 37..52 for 52;
// 1..4, 5..8, 9..10 for 10).
inline std::array<stats::Band, 3> GameBands(const Game& game) {
    return stats::Thirds(game);
}

// A file the game keeps beside its draw file: stem + extension for the
// 6-of-52 game, stem + "_" + the game's name + extension for the others
// ("state_dravix", ".txt" gives "state_dravix_20x80.txt").
std::string GameFileName(const Game& game, std::string_view stem, std::string_view extension);

// The files a game keeps in the data folder, by name: its draw file, its
// state file and its "Numbers" and "Charts" settings.
std::vector<std::string> GameFiles(const Game& game);

// A file renamed in the data folder: from, to.
struct FileRename {
    std::string from;
    std::string to;
};
// Renames the files a game of the user's has in the data folder from the
// names of game from to those of game to (made, when given, gets the
// renames done). Nothing is renamed onto a file that is there: then nothing
// is renamed at all and the answer is "Error - file PATH exists already:
// the game \"FROM\" is not renamed!". A rename that fails undoes those made
// and says so. "" when done.
std::string RenameGameFiles(const std::filesystem::path& dataFolder, const Game& from,
                            const Game& to, std::vector<FileRename>* made = nullptr);
// Undoes renames (when the games file cannot be written after all).
void UndoRenameGameFiles(const std::filesystem::path& dataFolder,
                         const std::vector<FileRename>& made);

// The registry of a data folder: the operator games, then the games of its
// games file (common/gamesfile.h). error gets what was wrong with the file.
GameRegistry LoadGameRegistry(const std::filesystem::path& dataFolder, std::string* error);
// The same, with what was wrong with the file written to err, one line.
GameRegistry LoadGameRegistry(const std::filesystem::path& dataFolder, std::ostream& err);

// The game whose draw file the path names ("/data/5x42.txt" is 5 of 42,
// "6x49.txt" 6 of 49, "Lotto 6aus49.txt" the user's game of that name);
// nothing for any other file name.
const Game* GameOfDrawFile(const std::filesystem::path& path, const GameRegistry& registry);

// The game a command line names: "--game G" (or "--game=G") taken out of
// args, wherever it stands before a "--".
struct GameOption {
    const Game* game = nullptr;  // when the option was given
    std::string error;           // a wrong command line: no G, an unknown G, or twice
};
GameOption TakeGameOption(std::vector<std::string>& args, const GameRegistry& registry);

// What --game takes, for usage texts: "5x42|6x52|3x10|20x80|KxN|KxN+J|KxN+JxM|NAME".
std::string GameOptionValues();

// Why a document has no game: "" when a game is named, when the draw file's
// name gives a game or when it has no game's form at all ("draws.txt": then
// the game is 6 of 52); else the draw file's name is a game name out of
// bounds, and this is "Error - file PATH: game \"0x5\": " and what --game
// says of that name.
std::string DrawFileGameError(const Game* named,
                              const std::optional<std::filesystem::path>& drawFile,
                              const GameRegistry& registry);

// The game of a document: the one named, else the one whose draw file the
// path names, else 6 of 52 (DrawFileGameError tells the files whose name
// is a game out of bounds).
const Game& ChooseGame(const Game* named, const std::optional<std::filesystem::path>& drawFile,
                       const GameRegistry& registry);

}  // namespace analyzer
