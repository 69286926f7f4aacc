// The game a draw file's lines are draws of, when they are not of the game
// it was read as: `--export main --game 3x10 6x52.txt` should say that the
// file is of 6 of 52, not list 1900 incorrect lines over an empty grid.
//
//     if (const auto other = LikelyGame(text, game)) message(WrongGameMessage(*other));
//
// Plain C++.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analyzer/core/game.h"

namespace analyzer {

// When more than half of the text's lines are incorrect for the game, the
// name of the game whose draws more than half of them are: one of the
// registry's games first, else the k of n the lines' shape gives (k the
// numbers of the most common line length, n the highest number of those
// lines: "7x35"). Nothing when the lines are the game's, or no such game is
// found.
std::optional<std::string> LikelyGame(std::string_view text, const Game& game);

// "Error - the lines look like draws of 6x52: --game 6x52"
std::string WrongGameMessage(const std::string& name);

}  // namespace analyzer
