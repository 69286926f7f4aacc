/*
 * Turns the INI text into a Settings value and back, and derives from it the archive URL, the mask
 * and the status line of a game. Reading starts from the defaults built into Settings and replaces
 * one only when the text read passes its check, so a bad value costs that one setting and raises
 * no error. Sizes and times are kept in bytes and milliseconds but stand in the file as whole MiB,
 * minutes or seconds, so both directions must use the same factors and key names.
 */
#include "updater/core/settings.h"

#include <algorithm>
#include <charconv>

#include "updater/core/inifile.h"

namespace updater {
namespace {

constexpr int64_t kMinuteMs = 60'000;
constexpr int64_t kSecondMs = 1'000;

// A game index outside the table makes at() throw std::out_of_range; a negative one becomes a huge
// size_t and throws too.
std::string GroupOf(int game) {
    return std::string(GameStem(kGameSites.at(static_cast<size_t>(game))));
}

// Drops control characters as well as spaces. The cast keeps bytes from 128 up, as in UTF-8 text,
// from counting as negative and being trimmed.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

// The key's text, trimmed; empty when missing or longer than max.
std::string Text(const IniText& ini, std::string_view key, size_t max) {
    // The string needs a name of its own: text below is a view into it.
    const std::string value = ini.Value(key).value_or("");
    const std::string_view text = TrimSpaces(value);
    // An overlong value is dropped whole, since a cut URL or mask would be a different one.
    return text.size() <= max ? std::string(text) : std::string();
}

// A whole number from min to max, else the fallback.
int64_t Number(const IniText& ini, std::string_view key, int64_t fallback, int64_t min,
               int64_t max) {
    // 20 characters hold the longest int64_t, 19 digits and a minus sign.
    const std::string text = Text(ini, key, 20);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "64 MB" stops at the space and gives the fallback, as
    // does a value that overflows.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
    // Out of range means the fallback, not the nearest bound: a lockWaitSeconds of 4000 gives the
    // default 10, not 3600.
    return value >= min && value <= max ? value : fallback;
}

// "yyyy-MM-dd hh:mm".
bool IsWhenText(std::string_view text) {
    // Each 0 stands for any digit, other characters for themselves. Only the shape is checked, so
    // month 13 passes.
    constexpr std::string_view kShape = "0000-00-00 00:00";
    if (text.size() != kShape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return false;
    }
    return true;
}

}  // namespace

Settings SettingsFromIni(const IniText& ini) {
    Settings settings;
    if (const std::string base = Text(ini, "baseUrl", kMaxUrlChars); !base.empty())
        settings.baseUrl = base;
    // Only the exact text "false" turns it off; "False" or "0" leaves the default.
    if (Text(ini, "format2", 5) == "false") settings.format2 = false;
    Limits& limits = settings.limits;
    // The fallback is the default in MiB, multiplied back afterwards. The upper bound of 2^20 MiB
    // is 2^40 bytes, far inside int64_t.
    limits.maxDownloadBytes =
        Number(ini, "limits/downloadMaxMiB", limits.maxDownloadBytes / kMiB, 1, 1 << 20) * kMiB;
    limits.maxExtractBytes =
        Number(ini, "limits/extractMaxMiB", limits.maxExtractBytes / kMiB, 1, 1 << 20) * kMiB;
    limits.maxResultBytes =
        Number(ini, "limits/drawFileMaxMiB", limits.maxResultBytes / kMiB, 1, 1 << 20) * kMiB;
    limits.downloadDeadlineMs = Number(ini, "limits/downloadDeadlineMinutes",
                                       limits.downloadDeadlineMs / kMinuteMs, 1, 24 * 60) *
                                kMinuteMs;
    // Zero is accepted here, unlike for the sizes and the deadline.
    limits.lockWaitMs =
        Number(ini, "limits/lockWaitSeconds", limits.lockWaitMs / kSecondMs, 0, 3600) * kSecondMs;
    limits.maxBadLines = Number(ini, "limits/badLinesMax", limits.maxBadLines, 0, 1'000'000);

    for (int game = 0; game < kGameCount; ++game) {
        const std::string group = GroupOf(game) + '/';
        GameSource& source = settings.games[static_cast<size_t>(game)];
        source.archiveUrl = Text(ini, group + "archiveUrl", kMaxUrlChars);
        source.memberMask = Text(ini, group + "memberMask", kMaxMaskChars);
        LastUpdate last;
        last.when = Text(ini, group + "lastUpdate", 16);
        // Without a valid time the game counts as never updated; its URL and mask are already
        // stored.
        if (!IsWhenText(last.when)) continue;
        // Zero is both the fallback and below the minimum, so a missing or negative count reads as
        // 0.
        last.draws = Number(ini, group + "lastUpdateDraws", 0, 1, INT64_MAX);
        const std::string newest =
            Text(ini, group + "lastUpdateNewest", kMaxDrawNumberChars + 1 + kMaxDateChars);
        // Splits at the first space: "200 05.05.2005" gives 200 and 05.05.2005. Both parts are set
        // or neither is.
        const size_t space = newest.find(' ');
        if (space != std::string::npos && IsDrawNumberText(newest.substr(0, space)) &&
            IsDateText(newest.substr(space + 1))) {
            last.newestNumber = newest.substr(0, space);
            last.newestDate = newest.substr(space + 1);
        }
        settings.lastUpdates[static_cast<size_t>(game)] = last;
    }
    for (int n = 1; n <= kMaxUserSources; ++n) {
        const std::string group = "source" + std::to_string(n) + '/';
        UserSource source;
        source.game = Text(ini, group + "game", 40);
        source.url = Text(ini, group + "url", kMaxUrlChars);
        // The lookup sees the sources read so far, so the first of two groups for the same game
        // wins. Skipped groups leave no gap: source3 may become the first entry.
        if (source.game.empty() || source.url.empty() || SourceOf(settings, source.game)) continue;
        if (std::string mask = Text(ini, group + "memberMask", kMaxMaskChars); !mask.empty())
            source.mask = std::move(mask);
        settings.sources.push_back(std::move(source));
    }
    return settings;
}

// The pointer leads into settings.sources and is invalid once that vector changes. Names are
// compared byte for byte.
const UserSource* SourceOf(const Settings& settings, std::string_view game) {
    for (const UserSource& source : settings.sources)
        if (source.game == game) return &source;
    return nullptr;
}

void WriteFormat2(bool format2, IniText& ini) {
    ini.SetValue("format2", format2 ? "true" : "false");
}

// An invalid number or date writes an empty value, so that an earlier update's newest draw does
// not stay beside the new time.
void WriteLastUpdate(int game, const LastUpdate& last, IniText& ini) {
    const std::string group = GroupOf(game) + '/';
    ini.SetValue(group + "lastUpdate", last.when);
    ini.SetValue(group + "lastUpdateDraws", std::to_string(last.draws));
    ini.SetValue(group + "lastUpdateNewest",
                 IsDrawNumberText(last.newestNumber) && IsDateText(last.newestDate)
                     ? last.newestNumber + " " + last.newestDate
                     : std::string());
}

// The divisions drop remainders: a deadline of 90'000 ms is written as 1 minute.
void WriteSettings(const Settings& settings, IniText& ini) {
    ini.SetValue("baseUrl", settings.baseUrl);
    WriteFormat2(settings.format2, ini);
    const Limits& limits = settings.limits;
    ini.SetValue("limits/downloadMaxMiB", std::to_string(limits.maxDownloadBytes / kMiB));
    ini.SetValue("limits/downloadDeadlineMinutes",
                 std::to_string(limits.downloadDeadlineMs / kMinuteMs));
    ini.SetValue("limits/extractMaxMiB", std::to_string(limits.maxExtractBytes / kMiB));
    ini.SetValue("limits/drawFileMaxMiB", std::to_string(limits.maxResultBytes / kMiB));
    ini.SetValue("limits/lockWaitSeconds", std::to_string(limits.lockWaitMs / kSecondMs));
    ini.SetValue("limits/badLinesMax", std::to_string(limits.maxBadLines));
    for (int game = 0; game < kGameCount; ++game) {
        const auto index = static_cast<size_t>(game);
        const std::string group = GroupOf(game) + '/';
        ini.SetValue(group + "archiveUrl", settings.games[index].archiveUrl);
        ini.SetValue(group + "memberMask", settings.games[index].memberMask);
        // Without a last update, the keys already in the text stay as they are.
        if (const auto& last = settings.lastUpdates[index]) WriteLastUpdate(game, *last, ini);
    }
    for (int n = 1; n <= kMaxUserSources; ++n) {
        const std::string group = "source" + std::to_string(n) + '/';
        const auto index = static_cast<size_t>(n - 1);
        const bool has = index < settings.sources.size();
        // A group left from a longer list is blanked, and reading skips a blank game: with two
        // sources left of three, source3 is emptied. Groups that never existed are not created.
        if (!has && !ini.Value(group + "game")) continue;
        ini.SetValue(group + "game", has ? settings.sources[index].game : "");
        ini.SetValue(group + "url", has ? settings.sources[index].url : "");
        ini.SetValue(group + "memberMask", has ? settings.sources[index].mask : "");
    }
}

// The test for empty is needed because all_of is true for an empty range.
bool IsDrawNumberText(std::string_view text) {
    return !text.empty() && text.size() <= kMaxDrawNumberChars &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks characters and length only, not that the text is a real date.
bool IsDateText(std::string_view text) {
    return !text.empty() && text.size() <= kMaxDateChars &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The time is taken unchecked; one of another shape would make SettingsFromIni drop the whole
// entry.
LastUpdate LastUpdateOf(std::string when, const ConvertSummary& summary) {
    LastUpdate last;
    last.when = std::move(when);
    last.draws = summary.draws;
    if (IsDrawNumberText(summary.newestNumber) && IsDateText(summary.newestDate)) {
        last.newestNumber = summary.newestNumber;
        last.newestDate = summary.newestDate;
    }
    return last;
}

std::string WithTrailingSlash(std::string url) {
    if (!url.ends_with('/')) url += '/';
    return url;
}

std::string ArchiveUrl(const Settings& settings, int game) {
    const auto index = static_cast<size_t>(game);
    // at() checks the index here, before the unchecked access that follows.
    if (!settings.games.at(index).archiveUrl.empty()) return settings.games[index].archiveUrl;
    return WithTrailingSlash(settings.baseUrl) + std::string(kGameSites.at(index).archiveName);
}

std::string MemberMask(const Settings& settings, int game) {
    const auto index = static_cast<size_t>(game);
    if (!settings.games.at(index).memberMask.empty()) return settings.games[index].memberMask;
    return std::string(kGameSites.at(index).memberMask);
}

std::string LastUpdateLine(int game, const std::optional<LastUpdate>& last) {
    std::string line =
        "Last update of " + std::string(GameStem(kGameSites.at(static_cast<size_t>(game)))) + ": ";
    if (!last) return line + "never";
    line += last->when + ", " + std::to_string(last->draws) + " draws";
    // The number alone is tested, because LastUpdateOf and SettingsFromIni set it only together
    // with the date.
    if (!last->newestNumber.empty())
        line += ", newest " + last->newestNumber + " of " + last->newestDate;
    return line;
}

}  // namespace updater
