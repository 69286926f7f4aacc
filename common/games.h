// The four games of the lottery operator, as both programs know them: the
// updater writes each game's draw file and dravix analyses it. A game is
// k different numbers drawn from 1 to n; its index is the game index that
// the update notification carries and the item index of the updater's game
// selector.
//
//     const common::Game* game = common::GameByName("20x80");
//     game->drawn;         // 20
//     game->drawFileName;  // "20x80.txt"
#pragma once

#include <array>
#include <string_view>

namespace common {

struct Game {
    int index;                      // 0 to 3: the update notification's game index
    std::string_view name;          // "6x52": k, "x", n
    int drawn;                      // k, numbers per draw
    int highest;                    // n, the numbers run from 1 to n
    std::string_view drawFileName;  // "6x52.txt": the name, then ".txt"
    std::string_view updaterName;   // the updater's game selector shows this
};

inline constexpr std::array<Game, 4> kGames{{
    {0, "5x42", 5, 42, "5x42.txt", "Orvia 5x42"},
    {1, "6x52", 6, 52, "6x52.txt", "Dravix 6x52"},
    {2, "3x10", 3, 10, "3x10.txt", "Tessel 3x10"},
    {3, "20x80", 20, 80, "20x80.txt", "Кено 20x80"},
}};

inline constexpr int kGameCount = static_cast<int>(kGames.size());

// The most numbers a draw of any game has (the keno game's 20).
inline constexpr int kMaxDrawn = 20;
// The highest number of any game (the keno game's 80); a number fits a byte.
inline constexpr int kMaxHighest = 80;

// The 6-of-52 game: dravix's game when none is named.
inline constexpr const Game& kSixOf52 = kGames[1];

// The game of an index 0 to 3; nothing for any other.
constexpr const Game* GameByIndex(int index) {
    return index >= 0 && index < kGameCount ? &kGames[static_cast<size_t>(index)] : nullptr;
}

// The game named "5x42", "6x52", "3x10" or "20x80"; nothing for any other text.
constexpr const Game* GameByName(std::string_view name) {
    for (const Game& game : kGames)
        if (game.name == name) return &game;
    return nullptr;
}

// The game whose draw file has this file name ("20x80.txt"); nothing for
// any other name.
constexpr const Game* GameByDrawFileName(std::string_view fileName) {
    for (const Game& game : kGames)
        if (game.drawFileName == fileName) return &game;
    return nullptr;
}

static_assert(kGames[0].index == 0 && kGames[1].index == 1 && kGames[2].index == 2 &&
              kGames[3].index == 3);

}  // namespace common
