// What the updater fetches for each game of the operator: the archive on
// the server, the member mask and whether the "Format 2" box is shown. The
// games themselves (names, numbers, draw files, selector texts, indexes) are
// the registry's (common/games.h); the selector lists the operator games,
// the only ones with an archive, by index.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/games.h"

namespace updater {

// The operator's web site: the default of the base URL setting, which the
// settings file and the command line replace (a mirror or a local test
// site).
inline constexpr std::string_view kOperatorHost = "www.lottery-operator.example";
inline constexpr std::string_view kBaseUrlPath = "/main/";

struct GameSite {
    int index;                     // the operator game's index (common::OperatorGame)
    std::string_view archiveName;  // `ArchiveName`: the archive's file name on the server
    std::string_view memberMask;   // put into the mask field
    bool hasFormat2;               // the "Format 2" box is shown

    const common::Game& Game() const { return *common::OperatorGame(index); }
    // The selector's text ("Orvia 5x42").
    const std::string& ItemText() const { return Game().updaterName; }
    // `DrawFileName`: the draw file written ("5x42.txt").
    std::string DrawFileName() const { return Game().DrawFileName(); }
};

inline constexpr std::array<GameSite, common::kOperatorGameCount> kGameSites{{
    {0, "orvia_txt.zip", "loto*.txt", false},
    {1, "loto_txt.zip", "loto9*.txt", true},
    {2, "loto3_txt.zip", "loto*.txt", false},
    {3, "keno_txt.zip", "keno*.txt", false},
}};

inline constexpr int kDravixGame = common::kDravixGameIndex;  // the one with head files
inline constexpr int kGameCount = static_cast<int>(kGameSites.size());

// The game's name ("6x52"), its draw file's name without ".txt": how the
// settings file and the command line name a game.
inline const std::string& GameStem(const GameSite& site) {
    return site.Game().name;
}

}  // namespace updater
