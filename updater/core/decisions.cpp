#include "updater/core/decisions.h"

#include <algorithm>
#include <cctype>

#include "updater/core/games.h"

namespace updater {

std::string DefaultBaseUrl() {
    return "http://" + std::string(kOperatorHost) + std::string(kBaseUrlPath);
}

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(b)) == a;
           });
}

}  // namespace

std::string RefererFor(std::string_view url) {
    // The 8th character is the first after "http://"; an https URL has one
    // character more before its host.
    const size_t hostStart = StartsWithNoCase(url, "https://") ? 8 : 7;
    if (url.size() >= 8) {
        const size_t slash = url.find('/', hostStart);
        if (slash != std::string_view::npos) return std::string(url.substr(0, slash));
    }
    return std::string(url);
}

std::string ChooseMember(const std::vector<std::string>& listedNames) {
    std::string chosen;
    for (const std::string& name : listedNames) {
        if (name.find("loto") != std::string::npos || name.find("keno") != std::string::npos)
            chosen = name;
    }
    return chosen;
}

bool IsPlainMemberName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> BackupName(std::string_view drawFileName,
                                      const std::function<bool(const std::string&)>& exists) {
    const std::string base = std::string(drawFileName) + ".bak";
    if (!exists(base)) return base;
    for (int n = 1; n <= kMaxBackupNumber; ++n) {
        std::string name = base + "[" + std::to_string(n) + "]";
        if (!exists(name)) return name;
    }
    return std::nullopt;
}

namespace {

// prefix followed by exactly six letters or digits.
bool IsTempName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) return false;
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
}

}  // namespace

bool IsLeftoverName(std::string_view name, bool isFolder) {
    if (isFolder) return IsTempName(name, ".updater-");
    return name == "temp.zip" || IsTempName(name, ".temp.zip.tmp-");
}

bool MemberMayReplace(std::string_view name) {
    for (const GameSite& game : kGameSites) {
        const std::string drawFileName = game.DrawFileName();
        if (!name.starts_with(drawFileName)) continue;
        const std::string_view rest = name.substr(drawFileName.size());
        if (rest.empty() || rest == ".bak") return false;
        if (rest.starts_with(".bak[") && rest.ends_with(']')) return false;
    }
    return !name.starts_with(".updater") && !IsLeftoverName(name, false);
}

std::optional<int> GameFromText(std::string_view text) {
    for (int game = 0; game < kGameCount; ++game) {
        if (text == std::to_string(game) || text == GameStem(kGameSites[static_cast<size_t>(game)]))
            return game;
    }
    return std::nullopt;
}

std::chrono::system_clock::time_point AtDosResolution(std::chrono::system_clock::time_point t) {
    using std::chrono::seconds;
    const seconds s = std::chrono::floor<seconds>(t.time_since_epoch());
    return std::chrono::system_clock::time_point(seconds(s.count() - (s.count() % 2 + 2) % 2));
}

}  // namespace updater
