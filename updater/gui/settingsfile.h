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
//     [6x52]                     one group per game: 5x42, 6x52, 3x10, 20x80
//     archiveUrl=                empty: the base URL + the game's archive
//     memberMask=                empty: the game table's mask
//     lastUpdate=2026-12-16 10:30
//     lastUpdateDraws=1234
//     lastUpdateNewest=1234 12.03.2026
//
// A missing, unreadable or damaged file, and every value that is missing or
// out of range, give the defaults; nothing here ever fails the program.
#pragma once

#include <QString>

#include "updater/core/conversion.h"
#include "updater/core/settings.h"

namespace updater {

// The last update of a run that ends now and wrote what summary tells.
LastUpdate LastUpdateNow(const ConvertSummary& summary);

// The settings file's path.
QString SettingsFilePath();

// The settings in path (the defaults for whatever it lacks).
Settings LoadSettings(const QString& path = SettingsFilePath());

// Writes the settings to path; false when the file cannot be written.
// Keys the file has beyond these stay.
bool SaveSettings(const Settings& settings, const QString& path = SettingsFilePath());

// Writes only the "Format 2" choice, or only a game's last update, leaving
// every other value of the file as it is (a base URL given for one run is
// never written).
bool RememberFormat2(bool format2, const QString& path = SettingsFilePath());
bool RememberLastUpdate(int game, const LastUpdate& last, const QString& path = SettingsFilePath());

}  // namespace updater
