// Faults injected into whole update runs (the run itself, with the real
// HTTP client, server and ZIP reader): renames and links that fail, file
// systems without hard links, a backup name taken meanwhile, a draw file
// that cannot be written, a full disk, a stop at every stage, another run
// holding the folder, leftovers of runs that died, members named like draw
// files, and a conversion killed half-way. Whatever happens, the working draw file is the old one,
// intact, or the complete new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include "http_test_server.h"
#include "operator_site.h"
#include "recording_host.h"
#include "run_test_support.h"
#include "updater/core/conversion.h"
#include "updater/core/folderlock.h"
#include "updater/core/updaterun.h"
#include "updater/core/zipreader.h"
#include "updater/gui/httpclient.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

const char kOldDrawFile[] = "1 01.01.2000 1 2 3 4 5 6";

// A recorded run that the user may stop at a stage.
struct RecordingHost : RecordingRunHost {
    // The user stops the run once it has reached this stage.
    std::optional<RunStage> stopAt;
    bool stopping = false;
    std::vector<RunStage> stages;
    void Progress(RunStage stage, int64_t, int64_t) override {
        if (stages.empty() || stages.back() != stage) stages.push_back(stage);
        if (stopAt && stage == *stopAt) stopping = true;
    }
    bool StopRequested() override { return stopping; }
};

struct RunFaultTest : RunFixture<RecordingHost> {
    void SetUp() override {
        const samples::SampleArchive sample = samples::OperatorArchive(1);
        server.Serve("/main/loto_txt.zip", {200, sample.bytes});
        host.url = server.BaseUrl() + "loto_txt.zip";
        folder.Write("6x52.txt", kOldDrawFile);
        folder.Write("head_1.txt", "");
    }
    RunOutcome Run(RenameFunction rename = RenameFile) {
        RunServices services{http, reader, host, std::move(rename)};
        return RunUpdate({folder.path, "6x52.txt", 1}, services).outcome;
    }
    std::string NewDrawFile() const {
        return ConvertDrawText(samples::OperatorResults(1), 1, true, {});
    }
};

TEST_F(RunFaultTest, FailedBackupStopsTheRun) {
    // An I/O error: no copy is tried in place of the link.
    RunServices services{http, reader, host};
    services.link = [](const fs::path&, const fs::path&, std::error_code& ec) {
        ec = std::make_error_code(std::errc::io_error);
    };
    EXPECT_EQ(RunUpdate({folder.path, "6x52.txt", 1}, services).outcome, RunOutcome::BackupFailed);
    const std::string drawFile = (folder.path / "6x52.txt").string();
    EXPECT_EQ(host.texts, std::vector<std::string>{"Error - file " + drawFile +
                                                   " cannot be kept as " + drawFile + ".bak!"});
    EXPECT_EQ(folder.Read("6x52.txt"), kOldDrawFile);
    EXPECT_FALSE(folder.Has("temp.zip"));
    EXPECT_EQ(host.notified, 0);
}

TEST_F(RunFaultTest, FailedRenameOfTheNewDrawFileMovesTheBackupBack) {
    const auto before = folder.Contents();
    // Renames out of the staging folder fail.
    const fs::path programFolder = folder.path;
    const RenameFunction failing = [programFolder](const fs::path& from, const fs::path& to,
                                                   std::error_code& ec) {
        if (from.parent_path() != programFolder) {
            ec = std::make_error_code(std::errc::io_error);
            return;
        }
        RenameFile(from, to, ec);
    };
    EXPECT_EQ(Run(failing), RunOutcome::ResultRenameFailed);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_TRUE(host.texts[0].ends_with(" cannot be renamed to " +
                                        (folder.path / "6x52.txt").string() + "!"))
        << host.texts[0];
    EXPECT_EQ(folder.Contents(), before);
    EXPECT_EQ(host.notified, 0);
}

// The old draw file is kept however the folder's file system makes names:
// a hard link, a copy renamed without replacing where there are no links,
// a copy made under the name where there is no such rename either; a name
// another process takes meanwhile is left alone and the next one is used.
TEST_F(RunFaultTest, TheOldDrawFileIsKeptWithoutReplacingAnyName) {
    const auto fails = [](std::errc error) {
        return [error](const fs::path&, const fs::path&, std::error_code& ec) {
            ec = std::make_error_code(error);
        };
    };
    const fs::path programFolder = folder.path;
    struct Case {
        const char* name;
        LinkFunction link;
        RenameFunction renameNoReplace;
        bool sameFile;  // the backup is the old draw file itself, not a copy
        const char* backup;
    };
    const Case cases[] = {
        {"hard link", LinkNoReplace, RenameNoReplace, true, "6x52.txt.bak"},
        {"no hard links", fails(std::errc::operation_not_permitted), RenameNoReplace, false,
         "6x52.txt.bak"},
        {"no hard links, no rename without replacing", fails(std::errc::operation_not_permitted),
         fails(std::errc::invalid_argument), false, "6x52.txt.bak"},
        {"a name taken meanwhile",
         [programFolder](const fs::path& from, const fs::path& to, std::error_code& ec) {
             if (to.filename() == "6x52.txt.bak")
                 std::ofstream(programFolder / "6x52.txt.bak") << "taken meanwhile";
             LinkNoReplace(from, to, ec);
         },
         RenameNoReplace, true, "6x52.txt.bak[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : folder.Names())
            if (name.starts_with("6x52.txt.bak")) fs::remove(folder.path / name);
        folder.Write("6x52.txt", kOldDrawFile);
        struct stat old {};
        ASSERT_EQ(stat((folder.path / "6x52.txt").c_str(), &old), 0);
        host = RecordingHost{};
        host.url = server.BaseUrl() + "loto_txt.zip";
        RunServices services{http, reader, host};
        services.link = c.link;
        services.renameNoReplace = c.renameNoReplace;
        EXPECT_EQ(RunUpdate({folder.path, "6x52.txt", 1}, services).outcome, RunOutcome::Converted);
        EXPECT_EQ(host.texts, std::vector<std::string>{});
        EXPECT_EQ(folder.Read("6x52.txt"), NewDrawFile());
        EXPECT_EQ(folder.Read(c.backup), kOldDrawFile);
        struct stat backup {};
        ASSERT_EQ(stat((folder.path / c.backup).c_str(), &backup), 0);
        EXPECT_EQ(backup.st_ino == old.st_ino, c.sameFile);
        std::vector<std::string> names{"6x52.txt", "6x52.txt.bak", "head_1.txt"};
        if (std::string(c.backup) != "6x52.txt.bak") {
            EXPECT_EQ(folder.Read("6x52.txt.bak"), "taken meanwhile");
            names.insert(names.begin() + 2, c.backup);
        }
        EXPECT_EQ(folder.Names(), names);  // no copy, lock or staging folder left
    }
}

// What runs that died left behind goes at the start of the next run, and
// nothing else: a name only like the run's own, a link, a folder named
// temp.zip stay.
TEST_F(RunFaultTest, LeftoversOfRunsThatDiedAreRemovedAndNothingElse) {
    const fs::path outside = folder.path.parent_path() / (folder.path.filename().string() + "-x");
    fs::create_directory(outside);
    folder.Write("kept-outside", "");
    fs::copy_file(folder.path / "kept-outside", outside / "keep");
    fs::create_directories(folder.path / ".updater-a1B2c3/members");
    folder.Write(".updater-a1B2c3/members/loto9.txt", std::string(1000, '1'));
    fs::create_directory(folder.path / ".updater-Zz9Yy8");
    folder.Write("temp.zip", "a download cut short");
    folder.Write(".temp.zip.tmp-Ab12Cd", "half");
    fs::create_directory(folder.path / ".updater-abc12");
    folder.Write(".updater-q1w2e3", "a file, not the run's folder");
    fs::create_directory_symlink(outside, folder.path / ".updater-l1n2k3");
    folder.Write("my temp.zip", "the user's");
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{".updater-abc12", ".updater-l1n2k3", ".updater-q1w2e3",
                                        "6x52.txt", "6x52.txt.bak", "head_1.txt", "kept-outside",
                                        "my temp.zip"}));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    fs::remove_all(outside);
}

// Another run holds the folder: after the wait the run fails, says so and
// changes nothing; once the other run has ended it goes through.
TEST_F(RunFaultTest, AnotherRunOfTheFolderMakesTheRunFailAndChangeNothing) {
    FolderLock other;
    ASSERT_EQ(other.Lock(folder.path / kLockFileName, 0), FolderLock::Status::Locked);
    const auto before = folder.Contents();
    RunServices services{http, reader, host};
    services.limits.lockWaitMs = 50;
    EXPECT_EQ(RunUpdate({folder.path, "6x52.txt", 1}, services).outcome, RunOutcome::Busy);
    EXPECT_EQ(host.texts, std::vector<std::string>{
                              "Another update of this folder is running: " + folder.path.string() +
                              "\nThis update changed nothing; try again when the other one "
                              "has ended."});
    EXPECT_EQ(host.stages, std::vector<RunStage>{RunStage::Waiting});
    EXPECT_EQ(folder.Contents(), before);
    EXPECT_EQ(host.notified, 0);
    EXPECT_TRUE(server.requests.empty());  // nothing was downloaded

    // The user stops the wait.
    host = RecordingHost{};
    host.stopAt = RunStage::Waiting;
    services.limits.lockWaitMs = 60'000;
    EXPECT_EQ(RunUpdate({folder.path, "6x52.txt", 1}, services).outcome, RunOutcome::Stopped);
    EXPECT_EQ(folder.Contents(), before);

    other.Unlock();
    host = RecordingHost{};
    host.url = server.BaseUrl() + "loto_txt.zip";
    EXPECT_EQ(RunUpdate({folder.path, "6x52.txt", 1}, services).outcome, RunOutcome::Converted);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"6x52.txt", "6x52.txt.bak", "head_1.txt"}));
}

// A mask that selects more members than the result: only the result leaves
// the staging folder; no other member is written into the folder, neither
// over a draw file or a backup nor over any other file.
TEST_F(RunFaultTest, OnlyTheResultMemberLeavesTheStagingFolder) {
    const std::string results = samples::OperatorArchive(1).results;
    server.Serve("/main/loto_txt.zip",
                 {200, samples::StoredZipArchive({{"6x52.txt.bak", "from the archive"},
                                                  {"5x42.txt", "from the archive"},
                                                  {"notes.txt", "from the archive"},
                                                  {"extra.txt", "from the archive"},
                                                  {"loto9.txt", results}})});
    folder.Write("6x52.txt.bak", "an older backup");
    folder.Write("5x42.txt", "another game's draws");
    folder.Write("notes.txt", "old notes");
    host.mask = "*.txt";
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt.bak"), "an older backup");
    EXPECT_EQ(folder.Read("6x52.txt.bak[1]"), kOldDrawFile);
    EXPECT_EQ(folder.Read("5x42.txt"), "another game's draws");
    EXPECT_EQ(folder.Read("notes.txt"), "old notes");
    EXPECT_EQ(folder.Read("6x52.txt"), NewDrawFile());
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"5x42.txt", "6x52.txt", "6x52.txt.bak", "6x52.txt.bak[1]",
                                        "head_1.txt", "notes.txt"}));
    EXPECT_EQ(host.texts,
              std::vector<std::string>{
                  "Note - 4 members match the mask *.txt; loto9.txt, newest draw 250 of "
                  "23.05.2026, is used. Not used: 5x42.txt (no draws), notes.txt (no draws), "
                  "extra.txt (no draws)"});
}

TEST_F(RunFaultTest, AnExceptionInAStepEndsTheRunWithAMessageAndNothingChanged) {
    struct ThrowingHost : RecordingHost {
        void AddMemberName(const std::string&) override { throw std::runtime_error("no memory"); }
    };
    ThrowingHost throwing;
    throwing.url = host.url;
    const auto before = folder.Contents();
    RunServices services{http, reader, throwing};
    EXPECT_EQ(RunUpdate({folder.path, "6x52.txt", 1}, services).outcome, RunOutcome::Unexpected);
    EXPECT_EQ(throwing.texts, std::vector<std::string>{"Error - the update stopped: no memory"});
    EXPECT_EQ(folder.Contents(), before);
}

// Every stage a user can stop the run at: it stops there, says nothing
// (the user knows), and the folder is byte-identical.
TEST_F(RunFaultTest, StopAtAnyStageChangesNothing) {
    const auto before = folder.Contents();
    for (const RunStage stage :
         {RunStage::Downloading, RunStage::Extracting, RunStage::Converting}) {
        SCOPED_TRACE(static_cast<int>(stage));
        host = RecordingHost{};
        host.url = server.BaseUrl() + "loto_txt.zip";
        host.stopAt = stage;
        EXPECT_EQ(Run(), RunOutcome::Stopped);
        EXPECT_EQ(host.stages.back(), stage);
        EXPECT_EQ(host.texts, std::vector<std::string>{});
        EXPECT_EQ(folder.Contents(), before);
        EXPECT_EQ(host.notified, 0);
    }
    // From the replacement on, the run finishes: the user's files are
    // consistent either way, and a half-done replacement would not be.
    host = RecordingHost{};
    host.url = server.BaseUrl() + "loto_txt.zip";
    host.stopAt = RunStage::Replacing;
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt"), NewDrawFile());
    EXPECT_EQ(host.notified, 1);
}

// A small file system of its own (root only: CI and the developers' machines
// run the tests as root).
class SmallDisk {
  public:
    SmallDisk(const fs::path& where, const std::string& size) : where_(where) {
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

  private:
    fs::path where_;
    bool mounted_ = false;
};

TEST_F(RunFaultTest, FullDiskIsNamedAndChangesNothing) {
    // The archive fits on the disk, the member extracted from it does not;
    // then a member that fits but leaves no room for the new draw file.
    std::string results;
    const auto lines = samples::OperatorResults(1);
    for (size_t i = 0; results.size() < 400'000; ++i)
        results += lines[i % lines.size()] + "\r\n";
    const size_t member = results.size();
    const size_t drawFile = ConvertText(results, 1, true, "").size();
    struct Case {
        const char* name;
        size_t diskBytes;
        RunOutcome outcome;
        std::string file;
    };
    const Case cases[] = {
        {"member", member + member / 2, RunOutcome::ExtractFailed, "loto9.txt"},
        {"draw file", 2 * member + drawFile / 2, RunOutcome::ConvertFailed, "6x52.txt"},
    };
    server.Serve("/main/loto_txt.zip", {200, samples::StoredZipArchive({{"loto9.txt", results}})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder disk;
        const SmallDisk small(disk.path, std::to_string(c.diskBytes / 1024) + "k");
        if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
        disk.Write("6x52.txt", kOldDrawFile);
        disk.Write("head_1.txt", "");
        const auto before = disk.Contents();
        host = RecordingHost{};
        host.url = server.BaseUrl() + "loto_txt.zip";
        RunServices services{http, reader, host};
        EXPECT_EQ(RunUpdate({disk.path, "6x52.txt", 1}, services).outcome, c.outcome);
        EXPECT_EQ(host.texts,
                  std::vector<std::string>{"Error - file " + (disk.path / c.file).string() +
                                           " cannot be written: the disk is full.\nFree some "
                                           "space and try again."});
        EXPECT_TRUE(disk.Contents() == before) << "the folder changed";
        EXPECT_EQ(host.notified, 0);
    }
}

// Files may grow to this size; writing further fails (for root too).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previous_);
    }

  private:
    rlimit old_{};
    sighandler_t previous_;
};

TEST_F(RunFaultTest, DrawFileThatCannotBeWrittenLeavesTheOldOne) {
    // The head file makes the new draw file larger than any file may grow;
    // the archive and the member stay below the limit.
    std::string head;
    while (head.size() < 600'000)
        head += "0 31.12.2000 1 2 3 4 5 6\r\n";
    folder.Write("head_1.txt", head);
    RunOutcome outcome;
    {
        const FileSizeLimit limit(300'000);
        outcome = Run();
    }
    EXPECT_EQ(outcome, RunOutcome::ConvertFailed);
    EXPECT_EQ(host.texts,
              std::vector<std::string>{"Error - file " + (folder.path / "6x52.txt").string() +
                                       " cannot be written!"});
    EXPECT_EQ(folder.Read("6x52.txt"), kOldDrawFile);
    EXPECT_FALSE(folder.Has("6x52.txt.bak"));
    EXPECT_FALSE(folder.Has("temp.zip"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"6x52.txt", "head_1.txt"}));
    EXPECT_EQ(host.notified, 0);
}

TEST_F(RunFaultTest, EachRunConvertsItsOwnMemberOnce) {
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt"), NewDrawFile());
    EXPECT_EQ(host.notified, 1);
    // A second run whose download fails leaves the converted file as it is.
    server.Serve("/main/loto_txt.zip", {404, ""});
    EXPECT_EQ(Run(), RunOutcome::DownloadFailed);
    EXPECT_EQ(folder.Read("6x52.txt"), NewDrawFile());
    EXPECT_EQ(host.notified, 1);
}

// A conversion killed while it writes: the working draw file is the source
// as it was or the finished draw file, never a part of one.
TEST(KilledConversionTest, DrawFileIsTheOldOneOrTheWholeNewOne) {
    ProgramFolder folder;
    std::string source;
    const auto results = samples::OperatorResults(1);
    while (source.size() < 40'000'000)
        for (const std::string& line : results)
            source += line + "\r\n";
    folder.Write("head_1.txt", "");
    const std::string complete = ConvertDrawText(common::SplitLines(source), 1, true, {});

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        folder.Write("6x52.txt", source);
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, folder.path.c_str(), IN_CREATE), 0);

        QProcess peer;
        peer.start(DRAVIX_CONVERT_PEER,
                   {QString::fromStdString(folder.path.string()), "6x52.txt", "1"});
        ASSERT_TRUE(peer.waitForStarted());
        // Wait for the temporary file of the new draw file, then kill.
        alignas(inotify_event) char buffer[4096];
        bool created = false;
        while (!created) {
            const ssize_t n = read(watch, buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && std::string(event->name).find(".tmp-") != std::string::npos)
                    created = true;
                p += sizeof(inotify_event) + event->len;
            }
        }
        kill(static_cast<pid_t>(peer.processId()), SIGKILL);
        peer.waitForFinished();
        close(watch);

        const std::string now = folder.Read("6x52.txt");
        EXPECT_TRUE(now == source || now == complete) << "size " << now.size();
        for (const std::string& name : folder.Names())  // the unfinished temporary file
            if (name.find(".tmp-") != std::string::npos) fs::remove(folder.path / name);
    }
}

}  // namespace
}  // namespace updater
