// A real `updater --run 6x52`, killed at each of its file-system steps, and
// held at each of them while a second real run of the same folder goes
// through (the test build's DRAVIX_TEST_FILE_STEP, file_step_hook.cpp). At every one
// of those instants:
//   - some 6x52.txt exists, and its bytes are the old draw file or a new one;
//   - the old bytes exist, in 6x52.txt or in a backup;
//   - no backup was replaced: the one there before keeps its bytes, and
//     every backup holds a whole draw file.
// After each kill the next run goes through and leaves no staging folder,
// download or lock file behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <set>

#include "samples/operator_site.h"
#include "tests/updater/file_step_hook.h"
#include "tests/updater/http_test_server.h"
#include "tests/updater/run_test_support.h"
#include "updater/core/conversion.h"
#include "updater/core/filesteps.h"
#include "updater/gui/runmode.h"
#include "updater/gui/settingsfile.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

const char kOldDrawFile[] = "1 01.01.2000 1 2 3 4 5 6";
const char kOlderBackup[] = "0 31.12.1999 7 8 9 10 11 12";

bool IsBackupName(const std::string& name) {
    return name.starts_with("6x52.txt.bak");
}

// Whether the process is stopped (SIGSTOP): its state in /proc.
bool IsStopped(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() && text[end + 2] == 'T';
}

// The step line the file-step hook printed: "file step K: WHAT PATH".
std::string StepLine(const std::string& errors) {
    const size_t at = errors.find("file step ");
    return at == std::string::npos ? "" : errors.substr(at, errors.find('\n', at) - at);
}

struct CrashSafetyTest : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;
    std::string newA, newB;  // the draw files of the two sites' archives

    void SetUp() override {
        ASSERT_TRUE(server.IsListening());
        const std::vector<std::string> results = samples::OperatorResults(1);
        server.Serve("/a/main/loto_txt.zip", {200, samples::OperatorArchive(1).bytes});
        std::string shorter;
        for (size_t i = 0; i + 1 < results.size(); ++i)
            shorter += results[i] + "\r\n";
        server.Serve("/b/main/loto_txt.zip",
                     {200, samples::StoredZipArchive({{"loto9.txt", shorter}})});
        newA = ConvertDrawText(results, 1, true, {});
        newB = ConvertText(shorter, 1, true, "");
        ASSERT_NE(newA, newB);
        // A run that finds the folder locked gives up at once.
        Settings settings;
        settings.limits.lockWaitMs = 0;
        ASSERT_TRUE(SaveSettings(settings, folder.SettingsPath()));
        InstallUpdaterIn(folder, DRAVIX_STEPPED_UPDATER);
    }
    // The folder as a run finds it: the old draw file and an older backup.
    void Arrange() {
        for (const std::string& name : folder.Names())
            if (name != "dravix-updater") fs::remove_all(folder.path / name);
        folder.Write("6x52.txt", kOldDrawFile);
        folder.Write("6x52.txt.bak", kOlderBackup);
        folder.Write("head_1.txt", "");
    }
    QStringList Site(const char* site) const {
        return {"--run", "6x52", "--quiet", "--base-url",
                QString::fromStdString(server.Origin() + "/" + site + "/main/")};
    }
    static QProcessEnvironment StopAt(int step, const char* action) {
        QProcessEnvironment env;
        env.insert(kFileStepVariable, QString("%1:%2").arg(step).arg(action));
        return env;
    }

    // The invariant, with the draw files the runs may have written.
    void ExpectWhole(const std::set<std::string>& news) const {
        ASSERT_TRUE(folder.Has("6x52.txt"));
        const std::string drawFile = folder.Read("6x52.txt");
        EXPECT_TRUE(drawFile == kOldDrawFile || news.count(drawFile) > 0)
            << "6x52.txt is neither the old nor a new draw file (" << drawFile.size() << " bytes)";
        EXPECT_EQ(folder.Read("6x52.txt.bak"), kOlderBackup);
        bool oldKept = drawFile == kOldDrawFile;
        for (const std::string& name : folder.Names()) {
            if (!IsBackupName(name) || name == "6x52.txt.bak") continue;
            const std::string backup = folder.Read(name);
            EXPECT_TRUE(backup == kOldDrawFile || news.count(backup) > 0)
                << name << " is no whole draw file";
            oldKept = oldKept || backup == kOldDrawFile;
        }
        EXPECT_TRUE(oldKept) << "the old draw file is nowhere";
    }
    // Whether the draw file or a backup holds the bytes.
    bool Kept(const std::string& bytes) const {
        for (const std::string& name : folder.Names())
            if ((name == "6x52.txt" || IsBackupName(name)) && folder.Read(name) == bytes)
                return true;
        return false;
    }
    // Nothing of a run is left: no staging folder, download or lock file.
    void ExpectNoLeftovers() const {
        for (const std::string& name : folder.Names())
            EXPECT_TRUE(name == "6x52.txt" || IsBackupName(name) || name == "head_1.txt" ||
                        name == "dravix-updater")
                << name << " was left";
    }
};

TEST_F(CrashSafetyTest, KilledAtEveryStepTheDrawFileIsWholeAndTheNextRunCleansUp) {
    std::set<std::string> stepsSeen;
    int step = 1;
    for (;; ++step) {
        Arrange();
        const auto killed = StartUpdaterIn(folder, Site("a"), StopAt(step, "kill"));
        const ProcessResult result = FinishUpdater(*killed);
        if (result.exitCode == kRunUpdated) break;  // the run has no step K
        const std::string line = StepLine(result.errors);
        SCOPED_TRACE(line);
        ASSERT_EQ(result.exitCode, -1) << result.errors;
        stepsSeen.insert(line.substr(line.find(": ") + 2,
                                     line.find(' ', line.find(": ") + 2) - line.find(": ") - 2));
        ExpectWhole({newA});

        const ProcessResult next = RunUpdaterIn(folder, Site("b"));
        EXPECT_EQ(next.exitCode, kRunUpdated) << next.errors;
        EXPECT_TRUE(folder.Read("6x52.txt") == newB);
        ExpectWhole({newA, newB});
        ExpectNoLeftovers();
    }
    // The run went through every kind of step the draw file depends on.
    for (const char* kind : {"lock", "create", "mkdir", "link", "rename", "unlink", "remove-tree"})
        EXPECT_EQ(stepsSeen.count(kind), 1u) << kind;
    EXPECT_GT(step, 8);
}

TEST_F(CrashSafetyTest, ASecondRunWhileTheFirstIsHeldAtEveryStep) {
    int step = 1;
    int wentThrough = 0, refused = 0;
    for (;; ++step) {
        Arrange();
        const auto held = StartUpdaterIn(folder, Site("a"), StopAt(step, "stop"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return held->state() == QProcess::NotRunning || IsStopped(held->processId()); },
            60000));
        if (held->state() == QProcess::NotRunning) {
            EXPECT_EQ(FinishUpdater(*held).exitCode, kRunUpdated);
            break;  // the run has no step K
        }
        SCOPED_TRACE("held at step " + std::to_string(step));
        ExpectWhole({newA});

        // The second run either goes through or, while the first holds the
        // folder, fails at once and changes nothing.
        const auto before = folder.Contents();
        const ProcessResult second = RunUpdaterIn(folder, Site("b"));
        if (second.exitCode == kRunUpdated) {
            ++wentThrough;
            EXPECT_TRUE(folder.Read("6x52.txt") == newB);
        } else {
            ++refused;
            EXPECT_EQ(second.exitCode, kRunFailed);
            EXPECT_NE(second.errors.find("Another update of this folder is running"),
                      std::string::npos)
                << second.errors;
            EXPECT_TRUE(folder.Contents() == before) << "a refused run changed the folder";
        }
        ExpectWhole({newA, newB});

        ::kill(static_cast<pid_t>(held->processId()), SIGCONT);
        // Both runs' draw files are kept: the newer one as the draw file
        // (the first run's, unless it was held after its own replacement),
        // the other one as a backup.
        const ProcessResult first = FinishUpdater(*held);
        EXPECT_EQ(first.exitCode, kRunUpdated) << first.errors;
        ExpectWhole({newA, newB});
        EXPECT_TRUE(Kept(newA)) << "the first run's draw file is nowhere";
        if (second.exitCode == kRunUpdated) {
            EXPECT_TRUE(Kept(newB)) << "the second run's draw file is nowhere";
        }
        ExpectNoLeftovers();
    }
    EXPECT_GT(step, 8);
    EXPECT_GT(wentThrough, 0);  // held before it locked the folder
    EXPECT_GT(refused, 0);      // held while it had the folder
}

// The shipped program has no file-step hook: the variable changes nothing.
TEST(ShippedUpdaterTest, IgnoresTheFileStepVariable) {
    ProgramFolder folder;
    HttpTestServer server;
    ASSERT_TRUE(server.IsListening());
    server.Serve("/main/loto_txt.zip", {200, samples::OperatorArchive(1).bytes});
    folder.Write("6x52.txt", kOldDrawFile);
    folder.Write("head_1.txt", "");
    for (const char* action : {"1:kill", "2:stop"}) {
        SCOPED_TRACE(action);
        QProcessEnvironment env;
        env.insert(kFileStepVariable, action);
        const auto run = StartUpdaterIn(
            folder,
            {"--run", "6x52", "--quiet", "--base-url", QString::fromStdString(server.BaseUrl())},
            env);
        const ProcessResult result = FinishUpdater(*run);
        EXPECT_EQ(result.exitCode, kRunUpdated) << result.errors;
        EXPECT_EQ(StepLine(result.errors), "");
    }
    EXPECT_EQ(folder.Read("6x52.txt"), ConvertDrawText(samples::OperatorResults(1), 1, true, {}));
}

}  // namespace
}  // namespace updater
