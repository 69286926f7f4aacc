// The games file: the user's own games, kept in the data folder beside the
// draw files as "games_dravix.txt". One game per line, its shape name, a
// space and its name:
//
//     6x49 Lotto 6aus49
//     5x50+2x12 Euro 5+2
//     10x70/keno Keno 10 of 70
//
// "/keno" after the shape marks a keno-style game (tickets of 1 to 10
// spots); a name never holds a '/', so the mark is never part of one.
//
// Lines are read as text files are (textfile.h); an empty line or one that
// starts with '#' says nothing. A line with no valid shape, a name a user may
// not give (games.h) or a name taken already is left out and reported.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/games.h"

namespace common {

inline constexpr char kGamesFileName[] = "games_dravix.txt";
// The mark of a keno-style game after its shape.
inline constexpr char kKenoMark[] = "/keno";

struct GamesFileContents {
    std::vector<UserGame> games;
    std::vector<int> badLines;  // the line numbers left out, counted from 1
};

// The games of a games file's text.
GamesFileContents ParseGamesFile(std::string_view text);
// The text of a games file holding these games.
std::string GamesFileText(const std::vector<UserGame>& games);

// The games of the file at path; none when it does not exist. error (when
// given) gets "Error - incorrect lines in " + path + ": 3 7 " when lines were
// left out, or "Error - file " + path + " cannot be read!" when it exists but
// cannot be read.
std::vector<UserGame> ReadGamesFile(const std::filesystem::path& path, std::string* error);
// Writes the games file atomically; false with error set when it cannot.
bool WriteGamesFile(const std::filesystem::path& path, const std::vector<UserGame>& games,
                    std::string* error);

// Changes to the user's games as the "Games" dialog makes them. Each checks
// its arguments against the registry of games: "" when done, else why not
// ("Error - ...!"), and games is left as it was.
// kenoStyle marks the game keno-style (tickets of 1 to kMaxSpots spots);
// a game with a second pool cannot be.
std::string AddUserGame(std::vector<UserGame>& games, std::string_view name, std::string_view shape,
                        bool kenoStyle = false);
std::string RenameUserGame(std::vector<UserGame>& games, std::string_view from,
                           std::string_view to);
std::string RemoveUserGame(std::vector<UserGame>& games, std::string_view name);

}  // namespace common
