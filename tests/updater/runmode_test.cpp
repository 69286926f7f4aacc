// The unattended run, as cron or a systemd timer starts it: the real
// program without a display, against the test's HTTP server. Every game by
// index and by name, the exit statuses, the texts on standard error (none
// with --quiet on success), the last update kept in the settings, another
// run holding the folder, settings that are no regular file, and wrong
// command lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "samples/operator_site.h"
#include "tests/updater/http_test_server.h"
#include "tests/updater/run_test_support.h"
#include "updater/core/conversion.h"
#include "updater/core/folderlock.h"
#include "updater/core/games.h"
#include "updater/gui/runmode.h"
#include "updater/gui/settingsfile.h"

namespace updater {
namespace {

// Most tests here run a copy of the updater as a child process and judge it from outside, by exit
// status, standard error and the bytes left in its folder. The HTTP server lives in the test
// process, so a wait for the child must keep the event loop turning or no download is answered.
// The settings file in the private configuration folder links both sides: a test may save one
// before a run, and loads what the run saved afterwards. Expected draw files come from
// ConvertDrawText called directly, so a mismatch points at the run around the conversion. The last
// test calls RuntimeFolderForRun without a process.
const char kOldDrawFile[] = "1 01.01.2000 1 2 3 4 5 6";

struct RunModeTest : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a server that cannot
        // listen is reported once here and not as a series of failed downloads.
        ASSERT_TRUE(server.IsListening());
        for (int game = 0; game < kGameCount; ++game) {
            const samples::SampleArchive sample = samples::OperatorArchive(game);
            server.Serve("/main/" + sample.archiveName, {200, sample.bytes});
        }
        // The two head files differ in form and content so that a result shows which one was read:
        // head_1.txt, with number and date, goes with format2 on, and head.txt, with the bare
        // numbers, with format2 off.
        folder.Write("head_1.txt", "0 01.01.1999 7 8 9 10 11 12");
        folder.Write("head.txt", "7 8 9 10 11 12");
        // The program is copied in before a test takes its Contents() snapshot. Copied by the
        // first run instead, it would appear as a new name and make an unchanged folder look
        // changed.
        InstallUpdaterIn(folder);
    }
    // The first argument follows --run directly and so becomes its game; an empty list leaves a
    // bare --run.
    ProcessResult Run(QStringList arguments) {
        return RunUpdaterIn(folder, QStringList{"--run"} + arguments);
    }
};

TEST_F(RunModeTest, EveryGameByIndexOrNameIsUpdated) {
    struct Case {
        QString game;
        int index;
        QStringList options;
        bool format2;
    };
    const Case cases[] = {
        {"0", 0, {}, true},    {"6x52", 1, {}, true},  {"1", 1, {"--format2", "off"}, false},
        {"3x10", 2, {}, true}, {"20x80", 3, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game.toStdString());
        const std::string drawFile(kGameSites[static_cast<size_t>(c.index)].DrawFileName());
        folder.Write(drawFile, kOldDrawFile);
        const ProcessResult result =
            Run(QStringList{c.game, "--base-url", QString::fromStdString(server.BaseUrl())} +
                c.options);
        EXPECT_EQ(result.exitCode, kRunUpdated) << result.errors;
        const std::vector<std::string> head =
            c.index != 1 ? std::vector<std::string>{}
            : c.format2  ? std::vector<std::string>{"0 01.01.1999 7 8 9 10 11 12"}
                         : std::vector<std::string>{"7 8 9 10 11 12"};
        EXPECT_EQ(folder.Read(drawFile),
                  ConvertDrawText(samples::OperatorResults(c.index), c.index, c.format2, head));
        EXPECT_EQ(folder.Read(drawFile + ".bak"), kOldDrawFile);
        const std::string archive(kGameSites[static_cast<size_t>(c.index)].archiveName);
        EXPECT_NE(
            result.errors.find("dravix-updater: Downloading " + server.BaseUrl() + archive + "\n"),
            std::string::npos)
            << result.errors;
        // The last line: the last update, as the settings now keep it.
        const Settings settings = LoadSettings(folder.SettingsPath());
        const auto& last = settings.lastUpdates[static_cast<size_t>(c.index)];
        ASSERT_TRUE(last.has_value());
        EXPECT_TRUE(
            result.errors.ends_with("dravix-updater: " + LastUpdateLine(c.index, last) + "\n"))
            << result.errors;
        const std::string newest = samples::OperatorResults(c.index).back();
        EXPECT_EQ(last->newestNumber, newest.substr(0, newest.find(' ')));
    }
    // --format2 applies to its run only; the base URL given is never kept.
    const Settings settings = LoadSettings(folder.SettingsPath());
    EXPECT_TRUE(settings.format2);
    EXPECT_EQ(settings.baseUrl, Settings{}.baseUrl);
    EXPECT_FALSE(folder.Has("temp.zip"));
}

TEST_F(RunModeTest, AFailedRunSaysWhyExitsWithOneAndChangesNothing) {
    folder.Write("6x52.txt", kOldDrawFile);
    const auto before = folder.Contents();
    // Only paths of the form /main/ plus an archive name are served, so the extra "moved/" gets a
    // 404.
    const ProcessResult result =
        Run({"6x52", "--base-url", QString::fromStdString(server.BaseUrl() + "moved/")});
    EXPECT_EQ(result.exitCode, kRunFailed);
    const std::string url = server.BaseUrl() + "moved/loto_txt.zip";
    EXPECT_NE(result.errors.find("dravix-updater: Error\nThe server answered 404 Failed: " + url +
                                 "\nThe operator may have moved the archive; check the URL.\n"),
              std::string::npos)
        << result.errors;
    // The configuration folder is new and a failed run records no update, hence "never".
    EXPECT_TRUE(result.errors.ends_with("dravix-updater: Last update of 6x52: never\n"))
        << result.errors;
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print the contents, the
    // program's own bytes included.
    EXPECT_TRUE(folder.Contents() == before) << "the folder changed";
}

TEST_F(RunModeTest, QuietPrintsOnlyWhatWentWrong) {
    const QString base = QString::fromStdString(server.BaseUrl());
    const ProcessResult updated = Run({"5x42", "--base-url", base, "--quiet"});
    EXPECT_EQ(updated.exitCode, kRunUpdated);
    EXPECT_EQ(updated.errors, "");
    // The status stays 200, so it is the body that has to give the failure away, not the HTTP
    // reply code.
    server.Serve("/main/orvia_txt.zip", {200, "<html><body>Maintenance</body></html>"});
    const ProcessResult failed = Run({"5x42", "--base-url", base, "--quiet"});
    EXPECT_EQ(failed.exitCode, kRunFailed);
    // Compared whole, not searched: progress lines or a last-update line slipping past --quiet
    // would fail the test.
    EXPECT_EQ(failed.errors, "dravix-updater: Error - the reply from " + server.BaseUrl() +
                                 "orvia_txt.zip is a web page, not a ZIP archive.\nThe operator "
                                 "may have moved the archive; check the URL.\n");
}

TEST_F(RunModeTest, OptionsMayStandBeforeOrAfterTheGame) {
    const QString base = QString::fromStdString(server.BaseUrl());
    // Calls RunUpdaterIn itself, because Run() would put --run first. The value forms are mixed
    // too, with "=" and as a separate argument.
    const ProcessResult result =
        RunUpdaterIn(folder, {"--quiet", "--base-url=" + base, "--run=5x42", "--format2", "off"});
    EXPECT_EQ(result.exitCode, kRunUpdated) << result.errors;
    EXPECT_EQ(result.errors, "");
    // The folder had no 5x42.txt before, so its presence shows that the game was read from the
    // middle of the command line.
    EXPECT_TRUE(folder.Has("5x42.txt"));
}

// A nightly run of the 6-of-52 game without a head file: --quiet says
// nothing at all (cron mails nothing); without it the missing head file is
// a note.
TEST_F(RunModeTest, QuietIsSilentOnSuccessAndAMissingHeadFileIsANote) {
    const QString base = QString::fromStdString(server.BaseUrl());
    // The run uses the default format2, on, which takes its older draws from head_1.txt.
    QFile::remove(QString::fromStdString((folder.path / "head_1.txt").string()));
    const ProcessResult quiet = Run({"6x52", "--base-url", base, "--quiet"});
    EXPECT_EQ(quiet.exitCode, kRunUpdated);
    EXPECT_EQ(quiet.errors, "");
    const ProcessResult told = Run({"6x52", "--base-url", base});
    EXPECT_EQ(told.exitCode, kRunUpdated);
    EXPECT_NE(told.errors.find("dravix-updater: Note - file " + folder.path.string() +
                               "/head*.txt not found: the draw file holds no older draws.\n"),
              std::string::npos)
        << told.errors;
    // A missing head file must neither change the exit status nor be worded as an error.
    EXPECT_EQ(told.errors.find("Error"), std::string::npos) << told.errors;
}

// The same archive again changes nothing and says so (a note: --quiet
// keeps it to itself); an older one is put in place with a warning that
// --quiet prints too, and the summary names its newest draw.
TEST_F(RunModeTest, AnUnchangedResultIsUpToDateAndAnOlderOneIsTold) {
    const QString base = QString::fromStdString(server.BaseUrl());
    ASSERT_EQ(Run({"6x52", "--base-url", base, "--quiet"}).exitCode, kRunUpdated);
    const std::string updated = folder.Read("6x52.txt");
    const auto before = folder.Contents();
    const ProcessResult again = Run({"6x52", "--base-url", base});
    EXPECT_EQ(again.exitCode, kRunUpdated);
    EXPECT_NE(again.errors.find("dravix-updater: Already up to date: 6x52.txt holds the 250 "
                                "draws of loto9.txt, newest 250 of 23.05.2026; nothing was "
                                "changed.\n"),
              std::string::npos)
        << again.errors;
    const ProcessResult quiet = Run({"6x52", "--base-url", base, "--quiet"});
    EXPECT_EQ(quiet.exitCode, kRunUpdated);
    EXPECT_EQ(quiet.errors, "");
    EXPECT_EQ(folder.Contents(), before);  // no backup of the same bytes

    server.Serve(
        "/main/loto_txt.zip",
        {200, samples::StoredZipArchive({{"loto9.txt", "3 01.01.2001 x y 1 2 3 4 5 6\r\n"},
                                         {"loto9_old.txt", "2 31.12.2000 x y 1 2 3 4 5 6\r\n"}})});
    const ProcessResult older = Run({"6x52", "--base-url", base, "--quiet"});
    EXPECT_EQ(older.exitCode, kRunUpdated);
    EXPECT_EQ(older.errors,
              "dravix-updater: The new newest draw 3 of 01.01.2001 is older than the replaced "
              "one, 250 of 23.05.2026 (kept as 6x52.txt.bak)\n");
    EXPECT_EQ(folder.Read("6x52.txt.bak"), updated);
    const ProcessResult told = Run({"6x52", "--base-url", base});
    EXPECT_NE(told.errors.find(", newest 3 of 01.01.2001"), std::string::npos) << told.errors;
}

// Cron sets no runtime folder, and a machine without a login session has
// none of the user's: Qt then picks one and says so, which a quiet run
// keeps to itself. (Qt's pick is under TMPDIR, a private one here.)
TEST_F(RunModeTest, QuietIsSilentWithoutARuntimeFolder) {
    QTemporaryDir tmp;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The process is built by hand because StartUpdaterIn sets XDG_RUNTIME_DIR. Removing it is
    // needed as well: ProgramFolder put it into this process's environment, which was just copied.
    for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_CONFIG_HOME", folder.config.path());
    process.setProcessEnvironment(env);
    process.start(
        QString::fromStdString((folder.path / "dravix-updater").string()),
        {"--run", "5x42", "--quiet", "--base-url", QString::fromStdString(server.BaseUrl())});
    ASSERT_TRUE(process.waitForStarted());
    // waitForFinished() would block the event loop, and with it the server the child is
    // downloading from.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(process.exitCode(), kRunUpdated);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(folder.Has("5x42.txt"));
}

// Two runs of one folder: the second waits, then fails with status 1 and
// the message, and changes nothing.
TEST_F(RunModeTest, AnotherRunOfTheFolderFailsTheRunWithStatusOne) {
    Settings settings;
    // The child reads its lock wait from the settings, so it gives up after one second.
    settings.limits.lockWaitMs = 1000;
    ASSERT_TRUE(SaveSettings(settings, folder.SettingsPath()));
    folder.Write("6x52.txt", kOldDrawFile);
    FolderLock other;
    // Locked before the snapshot, so whatever the lock leaves in the folder is in both listings.
    ASSERT_EQ(other.Lock(folder.path / kLockFileName, 0), FolderLock::Status::Locked);
    const auto before = folder.Contents();
    const ProcessResult result =
        Run({"6x52", "--base-url", QString::fromStdString(server.BaseUrl())});
    EXPECT_EQ(result.exitCode, kRunFailed);
    EXPECT_NE(
        result.errors.find("dravix-updater: Waiting for another update of this folder to end\n"
                           "dravix-updater: Another update of this folder is running: " +
                           folder.path.string() + "\n"),
        std::string::npos)
        << result.errors;
    EXPECT_TRUE(folder.Contents() == before) << "the folder changed";
    // The lock comes before the download: a run that cannot get it sends no request.
    EXPECT_TRUE(server.requests.empty());
}

// Settings files that once hung the run after the draw file was replaced:
// a FIFO, and a folder where Qt kept its lock file. Neither holds the run
// up; the FIFO gives the defaults, and the failed save is told.
TEST_F(RunModeTest, SettingsThatAreNoRegularFileNeverHoldTheRunUp) {
    const QString base = QString::fromStdString(server.BaseUrl());
    QDir().mkpath(folder.config.path() + "/dravix");
    // The first half puts a folder at the lock file's path while the settings file itself is still
    // absent, so loading gives defaults and saving has to succeed.
    QDir().mkpath(folder.SettingsPath() + ".lock");
    const ProcessResult locked = Run({"5x42", "--base-url", base, "--quiet"});
    EXPECT_EQ(locked.exitCode, kRunUpdated);
    EXPECT_EQ(locked.errors, "");
    EXPECT_TRUE(LoadSettings(folder.SettingsPath()).lastUpdates[0].has_value());

    // The first run has saved a regular file here, and mkfifo fails on a name that exists.
    QFile::remove(folder.SettingsPath());
    const std::string fifo = folder.SettingsPath().toStdString();
    // Nothing holds the other end of this FIFO, so a plain blocking open of it would wait forever.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ProcessResult result = Run({"5x42", "--base-url", base, "--quiet"});
    EXPECT_EQ(result.exitCode, kRunUpdated);
    // The warning comes from loading before the run and the error from saving after it. Both pass
    // --quiet, yet the status stays kRunUpdated because the draw file was replaced.
    EXPECT_EQ(result.errors, "dravix-updater: Warning - settings file " + fifo +
                                 " is a FIFO, not a regular file: the defaults are used.\n"
                                 "dravix-updater: Error - the settings cannot be saved to " +
                                 fifo + ": it is a FIFO, not a regular file.\n");
    EXPECT_EQ(folder.Read("5x42.txt"), ConvertDrawText(samples::OperatorResults(0), 0, true, {}));
}

TEST_F(RunModeTest, TheSettingsFileGivesTheSite) {
    Settings settings;
    settings.baseUrl = server.BaseUrl();
    ASSERT_TRUE(SaveSettings(settings, folder.SettingsPath()));
    // No --base-url is given, so the test server can only be reached through the saved settings.
    EXPECT_EQ(Run({"3x10"}).exitCode, kRunUpdated);
    EXPECT_TRUE(folder.Has("3x10.txt"));
}

TEST_F(RunModeTest, AGameOfTheUsersOwnIsUpdatedFromItsSource) {
    folder.Write("games_dravix.txt", "5x50+2x12 Euro 5+2\n6x49 No Source\n");
    server.Serve("/main/euro.json",
                 {200,
                  "[{\"date\": \"2025-01-31\", \"numbers\": [5, 17, 23, 34, 41], "
                  "\"stars\": [3, 12]},\n {\"date\": \"2025-01-28\", \"numbers\": "
                  "[50, 1, 2, 3, 4], \"stars\": [11, 1]}]"});
    Settings settings;
    settings.sources.push_back({"Euro 5+2", server.BaseUrl() + "euro.json", "*"});
    ASSERT_TRUE(SaveSettings(settings, folder.SettingsPath()));
    EXPECT_EQ(LoadSettings(folder.SettingsPath()).sources, settings.sources);

    const ProcessResult result = Run({"Euro 5+2"});
    EXPECT_EQ(result.exitCode, kRunUpdated) << result.errors;
    EXPECT_EQ(folder.Read("Euro 5+2.txt"),
              "2 31.01.2025 5 17 23 34 41 + 3 12\r\n1 28.01.2025 50 1 2 3 4 + 11 1\r\n");
    EXPECT_NE(result.errors.find("Updated Euro 5+2: 2 draws, newest 2 of 31.01.2025"),
              std::string::npos)
        << result.errors;
    // A game without a source fails; a name that is no game is a wrong command line.
    EXPECT_EQ(Run({"No Source"}).exitCode, kRunFailed);
    EXPECT_EQ(Run({"Nobody"}).exitCode, kRunBadCommand);
}

TEST_F(RunModeTest, WrongCommandLinesExitWithTwo) {
    // In order: no game, an index out of range, an unknown name, a bad option value, a missing
    // option value, an unknown option.
    const QStringList wrong[] = {
        {},
        {"7"},
        {"6x53"},
        {"6x52", "--format2", "maybe"},
        {"6x52", "--base-url"},
        {"6x52", "--bogus"},
    };
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, kRunBadCommand);
        EXPECT_NE(result.errors.find("dravix-updater"), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find("--run GAME [--base-url URL] [--format2 on|off] [--quiet]"),
                  std::string::npos)
            << result.errors;
    }
    // Just the three files from SetUp: a rejected command line leaves no draw file, download or
    // lock behind.
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"dravix-updater", "head.txt", "head_1.txt"}));
}

TEST(RuntimeFolderForRunTest, TheSessionsOwnFolderWhenCronGivesNone) {
    QTemporaryDir dir;
    const QString privateFolder = dir.filePath("private");
    const QString openFolder = dir.filePath("open");
    QDir().mkpath(privateFolder);
    QDir().mkpath(openFolder);
    QFile::setPermissions(privateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Mode 0705 against 0700 above: others may list and enter this folder, which is enough for it
    // to be refused.
    QFile::setPermissions(openFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    // A folder already set wins and is returned as given, even though this path was never created.
    // The fallback is considered only when the first argument is empty, and one that is open to
    // others or missing yields an empty string.
    EXPECT_EQ(RuntimeFolderForRun("/set/by/session", privateFolder), "/set/by/session");
    EXPECT_EQ(RuntimeFolderForRun("", privateFolder), privateFolder);
    EXPECT_EQ(RuntimeFolderForRun("", openFolder), "");
    EXPECT_EQ(RuntimeFolderForRun("", dir.filePath("missing")), "");
}

}  // namespace
}  // namespace updater
