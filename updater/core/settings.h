// The updater's settings as plain data: where the archives are, the limits
// of a run, the "Format 2" choice and the last successful update of each
// game. The Qt side keeps them in an INI file (updater/gui/settingsfile.h);
// every value read there that is missing or out of range is the default
// below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/core/conversion.h"
#include "updater/core/decisions.h"
#include "updater/core/games.h"

namespace updater {

inline constexpr int64_t kMiB = 1024 * 1024;

// A game's own archive URL and member mask; empty means the default (the
// base URL + the game's archive name, the game table's mask).
struct GameSource {
    std::string archiveUrl;
    std::string memberMask;
};

// The last successful update of a game.
struct LastUpdate {
    std::string when;          // local date and time, "yyyy-MM-dd hh:mm"
    int64_t draws = 0;         // lines of the draw file written
    std::string newestNumber;  // the newest draw's number and date, as the
    std::string newestDate;    // operator's result file gives them
};

struct Limits {
    int64_t maxDownloadBytes = 64 * kMiB;  // a longer reply is refused while it downloads
    int64_t maxExtractBytes = 256 * kMiB;  // the reader stops a member that grows beyond it
    int64_t maxResultBytes = 64 * kMiB;    // a larger result member is not converted
    int64_t downloadDeadlineMs = 600'000;  // a download still running then is stopped
    int64_t lockWaitMs = 10'000;           // how long a run waits for another run of its folder
    int64_t maxBadLines = 0;  // lines of a result that are not draws, left out; more fail
};

// The longest texts the settings keep; a longer value is the default. A
// draw's number and date are digits (and full stops, for the date).
inline constexpr size_t kMaxUrlChars = 2048;
inline constexpr size_t kMaxMaskChars = 255;
inline constexpr size_t kMaxDrawNumberChars = 20;
inline constexpr size_t kMaxDateChars = 20;
// The largest settings file read; a larger one gives the defaults.
inline constexpr int64_t kMaxSettingsFileBytes = 1 * kMiB;

// Whether a text is a draw's number (digits) or date (digits and '.'),
// within the lengths above: what a last update keeps of the newest draw.
bool IsDrawNumberText(std::string_view text);
bool IsDateText(std::string_view text);

// The last update of a run that ended at when ("yyyy-MM-dd hh:mm") and
// wrote what summary tells; the newest draw's number and date only when
// they are such texts.
LastUpdate LastUpdateOf(std::string when, const ConvertSummary& summary);

// Where a game of the user's own is updated from: any address of a CSV,
// text or JSON history, or of a ZIP archive with such a member (mask).
struct UserSource {
    std::string game;  // the user game's name (common/gamesfile.h)
    std::string url;
    std::string mask = "*";
    friend bool operator==(const UserSource&, const UserSource&) = default;
};

// The most sources the settings keep.
inline constexpr int kMaxUserSources = 100;

struct Settings {
    std::string baseUrl = DefaultBaseUrl();
    std::vector<UserSource> sources;
    std::array<GameSource, kGameSites.size()> games{};
    Limits limits;
    bool format2 = true;
    std::array<std::optional<LastUpdate>, kGameSites.size()> lastUpdates{};
};

// --- The settings file's keys (updater/gui/settingsfile.h) ---------------------
//
//     baseUrl=            format2=true|false
//     [limits]  downloadMaxMiB, downloadDeadlineMinutes, extractMaxMiB,
//               drawFileMaxMiB, lockWaitSeconds, badLinesMax
//     [6x52]    (one group per game) archiveUrl, memberMask, lastUpdate,
//               lastUpdateDraws, lastUpdateNewest
//     [source1] (one group per source of a user's game, 1 to 100) game, url,
//               memberMask

class IniText;

// The settings an INI text gives: the defaults for every value that is
// missing, out of range or longer than the bounds above.
Settings SettingsFromIni(const IniText& ini);

// Writes every setting into the text (a game's last update only when it
// has one); WriteFormat2 and WriteLastUpdate write only their own keys.
void WriteSettings(const Settings& settings, IniText& ini);
void WriteFormat2(bool format2, IniText& ini);
void WriteLastUpdate(int game, const LastUpdate& last, IniText& ini);

// The base URL with a trailing "/" (the archive's name follows it).
std::string WithTrailingSlash(std::string url);

// The URL of the game's archive: its own when set, else the base URL + the
// archive's name.
std::string ArchiveUrl(const Settings& settings, int game);

// The game's member mask: its own when set, else the game table's.
std::string MemberMask(const Settings& settings, int game);

// The source of the user's game of that name; nothing when it has none.
const UserSource* SourceOf(const Settings& settings, std::string_view game);

// The status line of a game's last update:
//   "Last update of 6x52: 2026-12-16 10:30, 1234 draws, newest 1234 of 12.03.2026"
//   "Last update of 6x52: never"
std::string LastUpdateLine(int game, const std::optional<LastUpdate>& last);

}  // namespace updater
