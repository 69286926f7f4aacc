/*
 * Runs one update without a window and reports it on standard error and through the exit status.
 * RunUnattended parses the arguments, settles the runtime folder and loads the settings, then
 * either hands a user's own game to RunUserGame or runs the operator game itself. Both paths build
 * a ConsoleHost, an HTTP client and an archive reader, pass them to RunUpdate and turn its report
 * into messages and a status. The host answers the run's questions from the command line and the
 * settings, and polls a flag that the signal handler sets.
 */
#include "updater/gui/runmode.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "common/gamesfile.h"
#include "common/notify/notification.h"
#include "updater/core/messages.h"
#include "updater/core/zipreader.h"
#include "updater/gui/httpclient.h"
#include "updater/gui/settingsfile.h"

namespace updater {
namespace {

// Written by the handler and polled through ConsoleHost::StopRequested. volatile sig_atomic_t is
// the type a plain handler may store to without a torn or optimised-away write.
volatile sig_atomic_t g_stopSignal = 0;

// Just sets the flag: printing or freeing memory is not async-signal-safe, so all real work of
// stopping is left to the run.
void OnStopSignal(int) {
    g_stopSignal = 1;
}

// SIGINT and SIGTERM ask the run to stop while it lives.
class StopSignals {
  public:
    StopSignals() {
        // Cleared before the handlers go in, so a stop asked of an earlier run cannot end this
        // one.
        g_stopSignal = 0;
        struct sigaction action {};
        // sa_flags stays 0, without SA_RESTART, so a blocking system call that the signal
        // interrupts may fail with EINTR instead of resuming.
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    // A copy would put the old handlers back a second time, possibly while the run still counts on
    // its own.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

void PrintLine(const std::string& text) {
    std::fprintf(stderr, "dravix-updater: %s\n", text.c_str());
    std::fflush(stderr);
}

// Qt's own warnings (such as the runtime folder it picks when cron sets
// none) are for a person watching: a quiet run keeps only Qt's critical
// messages, so that a run that went well prints nothing.
void KeepOnlyCriticalQtMessages(QtMsgType type, const QMessageLogContext& context,
                                const QString& text) {
    // Fatal messages pass too, since Qt ends the program after the handler returns and the reason
    // would otherwise be lost.
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    std::fflush(stderr);
}

std::string Usage() {
    return "usage: dravix-updater --run GAME [--base-url URL] [--format2 on|off] [--quiet]\n"
           "  GAME is 0 to 3 or " +
           common::OperatorGameNames() + ", or a game of the games file with a source";
}

// The run's host on a terminal or in a cron log. It keeps references to the command and the
// settings, so both must outlive it.
class ConsoleHost : public RunHost {
  public:
    ConsoleHost(const RunCommand& command, const Settings& settings)
        : command_(command), settings_(settings) {}

    void ShowMessage(const std::string& text) override { PrintLine(text); }
    // Notes are for a person watching: --quiet leaves them out.
    void ShowNote(const std::string& text) override {
        if (!command_.quiet) PrintLine(text);
    }
    void HeadFileNotFound(const std::filesystem::path& folder) override {
        ShowNote(HeadNotFoundNote(folder));
    }
    void NotifyAnalyzers() override {
        const common::NotifyOutcome outcome =
            userGameName.empty()
                ? common::SendUpdateNotification(command_.game, kNotifyDeadlineMs)
                : common::SendUpdateNotificationFor(userGameName, kNotifyDeadlineMs);
        // Kept because the run asks for the count separately, through UnansweredAnalyzers.
        unanswered_ = outcome.unanswered;
    }
    int UnansweredAnalyzers() override { return unanswered_; }
    // Nothing to clear: names are printed as they arrive and no list is kept.
    void ClearMemberNames() override {}
    void AddMemberName(const std::string& name) override {
        if (!command_.quiet) PrintLine("member " + name);
    }
    std::string UrlText() override {
        if (const UserSource* source = SourceOf(settings_, command_.userGame)) return source->url;
        return ArchiveUrl(settings_, command_.game);
    }
    std::string MaskText() override {
        if (const UserSource* source = SourceOf(settings_, command_.userGame)) return source->mask;
        return MemberMask(settings_, command_.game);
    }
    // The command line wins over the settings: with --format2 off the answer is false even where
    // the settings say true.
    bool Format2Checked() override { return command_.format2.value_or(settings_.format2); }
    void Progress(RunStage stage, int64_t done, int64_t total) override {
        if (command_.quiet) return;
        // A line when a stage starts, and one per quarter of a known length.
        const int quarter =
            total > 0 ? static_cast<int>(std::min<int64_t>(done, total) * 4 / total) : 0;
        // With a total of 1000, done 249 gives quarter 0 and 250 gives quarter 1, so a stage
        // prints at most about five lines however often it reports. The min caps the quarter at 4
        // when done passes the total; an unknown total stays at quarter 0 and prints once. The
        // first call is printed because stage_ starts empty.
        if (stage == stage_ && quarter == quarter_) return;
        stage_ = stage;
        quarter_ = quarter;
        if (stage == RunStage::Downloading && done == 0) {
            PrintLine("Downloading " + UrlText());
            return;
        }
        PrintLine(ProgressText(stage, done, total));
    }
    bool StopRequested() override { return g_stopSignal != 0; }
    // No app.exec() runs in this mode, so pending Qt events are handled here when the run calls.
    void KeepResponsive() override { QCoreApplication::processEvents(); }

    // The game of the user's own being run, by its name in the games file;
    // empty for an operator game.
    std::string userGameName;

  private:
    const RunCommand& command_;
    const Settings& settings_;
    std::optional<RunStage> stage_;
    int quarter_ = -1;
    int unanswered_ = 0;
};

}  // namespace

QString RuntimeFolderForRun(const QString& current, const QString& userFolder) {
    if (!current.isEmpty()) return current;
    struct stat st {};
    const QByteArray path = QFile::encodeName(userFolder);
    // lstat does not follow a link, so a link fails S_ISDIR even if it leads to a good folder. The
    // mask refuses any right for group or others: 0700 & 077 is 0 and passes, 0750 & 077 is 050
    // and does not.
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0)
        return userFolder;
    return {};
}

bool IsRunCommand(const QStringList& arguments) {
    return !arguments.isEmpty() && arguments.first() == QLatin1String("--run");
}

std::optional<RunCommand> ParseRunCommand(const QStringList& arguments, std::string* error) {
    // Every refusal goes through here, so the usage text follows each reason; error may be null.
    const auto wrong = [&](const std::string& why) -> std::optional<RunCommand> {
        if (error) *error = why + "\n" + Usage();
        return std::nullopt;
    };
    if (!IsRunCommand(arguments)) return wrong("the first argument must be --run");
    if (arguments.size() < 2) return wrong("no game given");
    RunCommand command;
    const auto game = GameFromText(arguments[1].toStdString());
    if (game) {
        command.game = *game;
    } else if (common::UserGameNameError(arguments[1].toStdString()).empty()) {
        // A name a user may give a game: looked up in the games file.
        command.game = -1;
        command.userGame = arguments[1].toStdString();
    } else {
        return wrong("unknown game \"" + arguments[1].toStdString() + "\"");
    }
    // Options start after --run and GAME. A repeated option overwrites the earlier one, and a
    // value is taken as it stands, even if it begins with "--". An option whose value is missing
    // at the end of the line falls through to the last branch.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (option == QLatin1String("--quiet")) {
            command.quiet = true;
        } else if (option == QLatin1String("--base-url") && hasValue) {
            command.baseUrl = arguments[++i].toStdString();
        } else if (option == QLatin1String("--format2") && hasValue) {
            const QString value = arguments[++i];
            if (value != QLatin1String("on") && value != QLatin1String("off"))
                return wrong("--format2 takes on or off");
            command.format2 = value == QLatin1String("on");
        } else {
            return wrong("unknown or incomplete option \"" + option.toStdString() + "\"");
        }
    }
    return command;
}

namespace {

// The run of a game of the user's own with a source.
int RunUserGame(const RunCommand& command, const std::filesystem::path& programFolder,
                const Settings& settings) {
    std::string gamesError;
    const common::GameRegistry registry(
        common::ReadGamesFile(programFolder / common::kGamesFileName, &gamesError));
    // Printed but not fatal by itself: the run goes on if the registry still holds the game.
    if (!gamesError.empty()) PrintLine(gamesError);
    const common::Game* game = registry.Find(command.userGame);
    if (!game || game->IsOperatorGame()) {
        std::fprintf(stderr, "dravix-updater: unknown game \"%s\": no game of %s\n%s\n",
                     command.userGame.c_str(),
                     (programFolder / common::kGamesFileName).string().c_str(), Usage().c_str());
        return kRunBadCommand;
    }
    // Checked before the host is built, as UrlText and MaskText would otherwise fall back to the
    // operator games' settings with index -1.
    if (!SourceOf(settings, game->name)) {
        PrintLine("Error - " + game->name +
                  " has no source: give it one in the settings file ([source1] game=" + game->name +
                  ", url=, memberMask=)!");
        return kRunFailed;
    }
    ConsoleHost host(command, settings);
    host.userGameName = game->name;
    QtHttpClient http;
    ZipArchiveReader reader;
    RunServices services{http, reader, host};
    services.limits = settings.limits;
    DrawFileTarget target{programFolder, game->DrawFileName(), -1};
    // Points into the registry, which therefore has to live until RunUpdate returns.
    target.importGame = game;
    RunReport report;
    {
        // The inner block ends the signal handling before the closing messages are printed.
        const StopSignals stopSignals;
        report = RunUpdate(target, services);
    }
    if (report.outcome == RunOutcome::Stopped) PrintLine(kStoppedMessage);
    if (Succeeded(report.outcome) && !command.quiet)
        PrintLine("Updated " + game->name + ": " + std::to_string(report.summary.draws) +
                  " draws, newest " + report.summary.newestNumber + " of " +
                  report.summary.newestDate);
    return Succeeded(report.outcome) ? kRunUpdated : kRunFailed;
}

}  // namespace

int RunUnattended(const QStringList& arguments, const std::filesystem::path& programFolder,
                  const QString& settingsPath) {
    std::string error;
    const auto command = ParseRunCommand(arguments, &error);
    if (!command) {
        std::fprintf(stderr, "dravix-updater: %s\n", error.c_str());
        return kRunBadCommand;
    }
    // Installed after parsing, because only then is --quiet known; it stays in force for the rest
    // of the process.
    if (command->quiet) qInstallMessageHandler(KeepOnlyCriticalQtMessages);
    // Where running analyzers listen, also when cron gives no runtime folder.
    const QString runtime = RuntimeFolderForRun(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                                "/run/user/" + QString::number(::getuid()));
    // Put into the environment before the run, so that code reading the variable later finds it.
    // When no folder qualifies the variable is left alone.
    if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    std::string warning;
    Settings settings = LoadSettings(settingsPath, &warning);
    if (!warning.empty()) PrintLine(warning);
    // Must come before the code below, which uses command->game as an array index; for a user's
    // own game it is -1.
    if (!command->userGame.empty()) return RunUserGame(*command, programFolder, settings);
    if (command->baseUrl) {
        settings.baseUrl = *command->baseUrl;
        // Drops this game's own archive address so that the base URL given for the run counts. The
        // change stays in memory: the save after the run writes just the last update into the
        // file.
        settings.games[static_cast<size_t>(command->game)].archiveUrl.clear();
    }

    ConsoleHost host(*command, settings);
    QtHttpClient http;
    ZipArchiveReader reader;
    RunServices services{http, reader, host};
    services.limits = settings.limits;
    const GameSite& game = kGameSites[static_cast<size_t>(command->game)];
    const DrawFileTarget target{programFolder, game.DrawFileName(), command->game};
    RunReport report;
    {
        // Only the run itself is stopped by a signal; after it, a signal
        // ends the program as it would any other.
        const StopSignals stopSignals;
        report = RunUpdate(target, services);
    }

    // A reference into the loaded settings: after a failed or stopped run it still holds the
    // previous update, and that is what the closing line shows.
    auto& last = settings.lastUpdates[static_cast<size_t>(command->game)];
    if (Succeeded(report.outcome)) {
        last = LastUpdateNow(report.summary);
        std::string notSaved;
        // A failed save is reported but leaves the exit status at success, since the draw file has
        // already been updated.
        if (!RememberLastUpdate(command->game, *last, settingsPath, &notSaved)) PrintLine(notSaved);
    } else if (report.outcome == RunOutcome::Stopped) {
        PrintLine(kStoppedMessage);
    }
    if (!command->quiet) PrintLine(LastUpdateLine(command->game, last));
    return Succeeded(report.outcome) ? kRunUpdated : kRunFailed;
}

}  // namespace updater
