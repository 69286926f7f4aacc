// The four games of the lottery operator, as the updater's game selector
// lists them: the item index is the game index that the update notification
// carries (0 to 3). The games themselves (names, numbers, draw files) are
// common/games.h; this adds what the updater needs to fetch them.
#pragma once

#include <array>
#include <string_view>

#include "common/games.h"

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

namespace detail {
constexpr Game Fetched(const common::Game& game, std::string_view archiveName,
                       std::string_view memberMask, bool hasFormat2) {
    return {game.updaterName, archiveName, game.drawFileName, memberMask, hasFormat2};
}
}  // namespace detail

inline constexpr std::array<Game, 4> kGames{{
    detail::Fetched(common::kGames[0], "orvia_txt.zip", "loto*.txt", false),
    detail::Fetched(common::kGames[1], "loto_txt.zip", "loto9*.txt", true),
    detail::Fetched(common::kGames[2], "loto3_txt.zip", "loto*.txt", false),
    detail::Fetched(common::kGames[3], "keno_txt.zip", "keno*.txt", false),
}};

inline constexpr int kDravixGame = 1;  // the 6-of-52 game, the one with head files
inline constexpr int kGameCount = static_cast<int>(kGames.size());
static_assert(kGameCount == common::kGameCount);

// The draw file's name without ".txt" ("6x52"): how the settings file and
// the command line name a game.
constexpr std::string_view GameStem(const Game& game) {
    return game.drawFileName.substr(0, game.drawFileName.size() - 4);
}

}  // namespace updater
