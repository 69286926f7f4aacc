// The four games of the lottery operator, as the updater's game selector
// lists them: the item index is the game index that the update notification
// carries (0 to 3).
#pragma once

#include <array>
#include <string_view>

namespace updater {

// The operator's web site: the default of the base URL setting, which the
// settings file and the command line replace (a mirror or a local test
// site).
inline constexpr std::string_view kOperatorHost = "www.lottery-operator.example";
inline constexpr std::string_view kBaseUrlPath = "/main/";

struct Game {
    std::string_view itemText;      // the selector's text
    std::string_view archiveName;   // `ArchiveName`: the archive's file name on the server
    std::string_view drawFileName;  // `DrawFileName`: the draw file written
    std::string_view memberMask;    // put into the mask field
    bool hasFormat2;                // the "Format 2" box is shown
};

inline constexpr std::array<Game, 4> kGames{{
    {"Orvia 5x42", "orvia_txt.zip", "5x42.txt", "loto*.txt", false},
    {"Dravix 6x52", "loto_txt.zip", "6x52.txt", "loto9*.txt", true},
    {"Tessel 3x10", "loto3_txt.zip", "3x10.txt", "loto*.txt", false},
    {"Кено 20x80", "keno_txt.zip", "20x80.txt", "keno*.txt", false},
}};

inline constexpr int kDravixGame = 1;  // the 6-of-52 game, the one with head files
inline constexpr int kGameCount = static_cast<int>(kGames.size());

// The draw file's name without ".txt" ("6x52"): how the settings file and
// the command line name a game.
constexpr std::string_view GameStem(const Game& game) {
    return game.drawFileName.substr(0, game.drawFileName.size() - 4);
}

}  // namespace updater
