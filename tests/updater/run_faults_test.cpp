// Faults injected into whole update runs (the run itself, with the real
// HTTP client, server and ZIP reader): renames that fail, a draw file that
// cannot be written, and a conversion killed half-way. Whatever happens, the
// working draw file is the old one, intact, or the complete new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QProcess>

#include "conversion.h"
#include "http_test_server.h"
#include "httpclient.h"
#include "operator_site.h"
#include "run_test_support.h"
#include "updaterun.h"
#include "zipreader.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

const char kOldDrawFile[] = "1 01.01.2000 1 2 3 4 5 6";

// The window's part in a run, recorded.
struct RecordingHost : RunHost {
    std::string url;
    std::string mask = "loto9*.txt";
    std::vector<std::string> messages;
    std::vector<std::string> listed;
    int notified = 0;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void NotifyAnalyzers() override { ++notified; }
    void ClearMemberNames() override { listed.clear(); }
    void AddMemberName(const std::string& name) override { listed.push_back(name); }
    std::string UrlText() override { return url; }
    std::string MaskText() override { return mask; }
    bool Format2Checked() override { return true; }
};

struct RunFaultTest : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;
    QtHttpClient http;
    ZipArchiveReader reader;
    RecordingHost host;

    void SetUp() override {
        const samples::SampleArchive sample = samples::OperatorArchive(1);
        server.Serve("/main/loto_txt.zip", {200, sample.bytes});
        host.url = server.BaseUrl() + "loto_txt.zip";
        folder.Write("6x52.txt", kOldDrawFile);
        folder.Write("head_1.txt", "");
    }
    RunOutcome Run(RenameFunction rename = RenameFile) {
        RunServices services{http, reader, host, std::move(rename)};
        return RunUpdate({folder.path, "6x52.txt", 1}, services);
    }
    std::string NewDrawFile() const {
        return ConvertDrawText(samples::OperatorResults(1), 1, true, {});
    }
};

// A rename that fails when its source or target is the given name.
RenameFunction FailingFor(const std::string& name) {
    return [name](const fs::path& from, const fs::path& to, std::error_code& ec) {
        if (from.filename() == name || to.filename() == name) {
            ec = std::make_error_code(std::errc::permission_denied);
            return;
        }
        RenameFile(from, to, ec);
    };
}

TEST_F(RunFaultTest, FailedBackupRenameStopsTheRun) {
    EXPECT_EQ(Run(FailingFor("6x52.txt.bak")), RunOutcome::BackupFailed);
    const std::string drawFile = (folder.path / "6x52.txt").string();
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Error - file " + drawFile + " cannot be renamed to " +
                                       drawFile + ".bak!"});
    EXPECT_EQ(folder.Read("6x52.txt"), kOldDrawFile);
    EXPECT_FALSE(folder.Has("temp.zip"));
    EXPECT_EQ(host.notified, 0);
}

TEST_F(RunFaultTest, FailedRenameOfTheResultMovesTheBackupBack) {
    EXPECT_EQ(Run(FailingFor("loto9.txt")), RunOutcome::ResultRenameFailed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(folder.Read("6x52.txt"), kOldDrawFile);
    EXPECT_FALSE(folder.Has("6x52.txt.bak"));
    EXPECT_EQ(folder.Read("loto9.txt"), samples::OperatorArchive(1).results);
    EXPECT_FALSE(folder.Has("temp.zip"));
    EXPECT_EQ(host.notified, 0);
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
    folder.Write("head_1.txt", std::string(600'000, '1'));
    RunOutcome outcome;
    {
        const FileSizeLimit limit(300'000);
        outcome = Run();
    }
    EXPECT_EQ(outcome, RunOutcome::ConvertFailed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Error - file " + (folder.path / "6x52.txt").string() +
                                       " cannot be written!"});
    EXPECT_EQ(folder.Read("6x52.txt"), kOldDrawFile);
    EXPECT_FALSE(folder.Has("6x52.txt.bak"));
    EXPECT_EQ(folder.Read("loto9.txt"), samples::OperatorArchive(1).results);
    EXPECT_FALSE(folder.Has("temp.zip"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"6x52.txt", "head_1.txt", "loto9.txt"}));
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
