// The unattended run, for cron jobs and systemd timers: no window, no
// display; progress and messages go to standard error.
//
//     dravix-updater --run GAME [--base-url URL] [--format2 on|off] [--quiet]
//
// GAME is the game index 0 to 3 or the draw file's stem (5x42, 6x52, 3x10,
// 20x80), or the name of a game of the user's own (the games file in the
// data folder) that has a source in the settings file ([sourceN] game=,
// url=, memberMask=): its history from any address, read by the importer. --base-url and --format2
// apply to this run only; --quiet prints only what went wrong (a missing head file is then no
// error: without
// --quiet it is printed as a note). SIGINT and SIGTERM stop the run as
// "Cancel" does. While another run of the same data folder holds its lock,
// the run waits for it the settings' lockWaitSeconds and then fails with
// "Another update of this folder is running" (status 1).
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

namespace updater {

// Exit statuses of an unattended run.
inline constexpr int kRunUpdated = 0;     // the draw file was updated
inline constexpr int kRunFailed = 1;      // the run failed or was stopped; nothing changed
inline constexpr int kRunBadCommand = 2;  // the command line is wrong

struct RunCommand {
    int game = 0;          // the operator game; -1 for a game of the user's own
    std::string userGame;  // that game's name
    std::optional<std::string> baseUrl;
    std::optional<bool> format2;
    bool quiet = false;
};

// Whether the arguments (without the program's name) ask for an unattended
// run: the first one is --run.
bool IsRunCommand(const QStringList& arguments);

// The run's options, or nothing (with *error set) for a wrong command line.
std::optional<RunCommand> ParseRunCommand(const QStringList& arguments, std::string* error);

// The runtime folder the unattended run tells running analyzers through:
// current (XDG_RUNTIME_DIR) when set; else, as under cron, which sets none,
// the user's own runtime folder of the login session (userFolder,
// /run/user/UID) when it is a directory of this user that nobody else may
// enter; else empty (Qt's fallback).
QString RuntimeFolderForRun(const QString& current, const QString& userFolder);

// Performs the run in the program folder with the settings file at
// settingsPath; needs a QCoreApplication. Returns the exit status.
int RunUnattended(const QStringList& arguments, const std::filesystem::path& programFolder,
                  const QString& settingsPath);

}  // namespace updater
