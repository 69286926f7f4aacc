#include "updater/core/settings.h"

namespace updater {

std::string WithTrailingSlash(std::string url) {
    if (!url.ends_with('/')) url += '/';
    return url;
}

std::string ArchiveUrl(const Settings& settings, int game) {
    const auto index = static_cast<size_t>(game);
    if (!settings.games.at(index).archiveUrl.empty()) return settings.games[index].archiveUrl;
    return WithTrailingSlash(settings.baseUrl) + std::string(kGames.at(index).archiveName);
}

std::string MemberMask(const Settings& settings, int game) {
    const auto index = static_cast<size_t>(game);
    if (!settings.games.at(index).memberMask.empty()) return settings.games[index].memberMask;
    return std::string(kGames.at(index).memberMask);
}

std::string LastUpdateLine(int game, const std::optional<LastUpdate>& last) {
    std::string line =
        "Last update of " + std::string(GameStem(kGames.at(static_cast<size_t>(game)))) + ": ";
    if (!last) return line + "never";
    line += last->when + ", " + std::to_string(last->draws) + " draws";
    if (!last->newestNumber.empty())
        line += ", newest " + last->newestNumber + " of " + last->newestDate;
    return line;
}

}  // namespace updater
