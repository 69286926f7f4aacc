// The line rule of a draw file, for any game: the one check the analyzer
// reads a draw file with and the updater checks its results with.
//
// A draw file holds one draw per line, newest first:
//     1234 12.03.2005 5 17 23 34 41 50
// the draw number (digits), the date (digits and '.') and the game's k
// numbers, each from 1 to n and none twice, in the order they were drawn
// (leading zeros allowed: 05 is 5). Codes 0 to 32 separate tokens: before
// the check, codes 0 to 32 are trimmed from both ends, other control
// characters (TAB among them) become spaces and runs of spaces collapse, so
// TABs and repeated spaces separate tokens as well as one space.
//
// A game with a second pool adds a "+" token and its j bonus numbers:
//     1234 12.03.2005 5 17 23 34 41 + 3 11
// each from 1 to m and none twice; for a bonus from the main pool ("6x59+1"),
// each from 1 to n and none of them a main number.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/games.h"

namespace common {

// A correct draw line's parts, as views into the line.
struct DrawLine {
    std::string_view drawNumber;
    std::string_view date;
    // From the first number token to the last: k tokens of digits with
    // separators between them.
    std::string_view numbers;
    // The same for the j bonus numbers after the "+"; empty for a game
    // without a second pool.
    std::string_view bonus;
};

// Whether the line is a correct draw line of the game, and then its parts.
bool CheckLine(std::string_view line, const Game& game, DrawLine& out);

// Whether the line holds the game's k numbers alone (each in 1..n, none
// twice), with no draw number or date: the 6-of-52 result lines the updater
// writes without "Format 2".
bool CheckNumbersLine(std::string_view line, const Game& game);

// Converts a numbers part into bytes: runs of digits are the tokens,
// everything else separates them; the first count tokens are converted, in
// order (each keeps the low eight bits of its value).
void ParseNumbers(std::string_view numbers, uint8_t* bytes, int count);

}  // namespace common
