// The updater's settings file: INI text in the user's configuration folder
// ($XDG_CONFIG_HOME/dravix/updater.conf, else ~/.config/dravix/updater.conf).
//
//     baseUrl=http://www.lottery-operator.example/main/
//     format2=true
//     [limits]
//     downloadMaxMiB=64          a longer reply is refused while it downloads
//     downloadDeadlineMinutes=10 a download still running then is stopped
//     extractMaxMiB=256          no member is extracted beyond this
//     drawFileMaxMiB=64          a larger result member is not converted
//     lockWaitSeconds=10         how long a run waits for another run of its folder
//     badLinesMax=0              lines of a result that are not draws, left out
//     [6x52]                     one group per game: 5x42, 6x52, 3x10, 20x80
//     archiveUrl=                empty: the base URL + the game's archive
//     memberMask=                empty: the game table's mask
//     lastUpdate=2026-12-16 10:30
//     lastUpdateDraws=1234
//     lastUpdateNewest=1234 12.03.2026
//
// The file is read and written only as a regular file (or a link to one):
// a FIFO, a device, a folder or a link to one of these gives the defaults
// and a warning, and is never opened for writing, so nothing here waits
// on it. A save replaces the file atomically (a link: the file it leads
// to), under a lock of its own that is waited on for a bounded time. A
// missing or damaged file, and every value that is missing, out of range
// or too long, give the defaults; nothing here ever fails the program.
#pragma once

#include <QString>
#include <string>

#include "updater/core/conversion.h"
#include "updater/core/settings.h"

namespace updater {

// The last update of a run that ends now and wrote what summary tells.
LastUpdate LastUpdateNow(const ConvertSummary& summary);

// The settings file's path.
QString SettingsFilePath();

// The settings in path (the defaults for whatever it lacks). A file that
// is there but cannot be read as settings (not a regular file, too large,
// unreadable) sets *warning to a sentence that says so; else *warning is
// left empty.
Settings LoadSettings(const QString& path = SettingsFilePath(), std::string* warning = nullptr);

// Writes the settings to path; false (with *error set to a sentence that
// says why) when the file cannot be written. Keys the file has beyond these
// stay.
bool SaveSettings(const Settings& settings, const QString& path = SettingsFilePath(),
                  std::string* error = nullptr);

// Writes only the "Format 2" choice, or only a game's last update, leaving
// every other value of the file as it is (a base URL given for one run is
// never written).
bool RememberFormat2(bool format2, const QString& path = SettingsFilePath(),
                     std::string* error = nullptr);
bool RememberLastUpdate(int game, const LastUpdate& last, const QString& path = SettingsFilePath(),
                        std::string* error = nullptr);

// How long a save waits for another save of the same file.
inline constexpr int64_t kSettingsLockWaitMs = 2000;

}  // namespace updater
