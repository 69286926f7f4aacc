// The updater and real dravix processes on the same program folder: a
// running analyzer has reloaded the new draw file before the run ends, and
// an analyzer that is gone does not hold the run up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "http_test_server.h"
#include "modal_boxes.h"
#include "operator_site.h"
#include "updater/core/zipreader.h"
#include "updater/gui/radiogroup.h"
#include "updater/gui/updaterwindow.h"
#include "window_test_support.h"

namespace updater {
namespace {

// Watches the program folder for opens and renames into it, in order.
class FolderEvents {
  public:
    explicit FolderEvents(const std::filesystem::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO), 0);
    }
    ~FolderEvents() { close(fd_); }

    // Whether the named file was opened after the last rename onto it.
    bool OpenedAfterLastRenameOnto(const std::string& name) {
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && name == event->name) {
                    if (event->mask & IN_MOVED_TO) {
                        renamedOnto_ = true;
                        openedSince_ = false;
                    }
                    if (event->mask & IN_OPEN) openedSince_ = true;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
        return renamedOnto_ && openedSince_;
    }

  private:
    int fd_;
    bool renamedOnto_ = false;
    bool openedSince_ = false;
};

struct AcrossProcessesTest : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;
    ZipArchiveReader reader;
    std::unique_ptr<UpdaterWindow> form;
    std::vector<std::unique_ptr<QProcess>> analyzers;

    void SetUp() override {
        folder.Write("6x52.txt", "1 01.01.2000 1 2 3 4 5 6\r\n");
        folder.Write("head_1.txt", "0 01.01.1999 7 8 9 10 11 12\r\n");
        const samples::SampleArchive sample = samples::OperatorArchive(1);
        server.Serve("/main/" + sample.archiveName, {200, sample.bytes});
        form = std::make_unique<UpdaterWindow>(SetupFor(folder, server.BaseUrl()), reader);
        QTest::mouseClick(
            Control<RadioGroup>(*form, "RadioGroup1")->findChildren<QRadioButton*>().at(1),
            Qt::LeftButton);
    }
    void TearDown() override {
        for (auto& p : analyzers) {
            p->kill();
            p->waitForFinished();
        }
    }
    // A dravix on the program folder's draw file, once it listens.
    QProcess* StartDravix() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", folder.runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->start(DRAVIX_BIN_DIR "/dravix",
                       {QString::fromStdString((folder.path / "6x52.txt").string())});
        EXPECT_TRUE(process->waitForStarted());
        const QString socket = SocketOf(process.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000));
        analyzers.push_back(std::move(process));
        return analyzers.back().get();
    }
    QString SocketOf(const QProcess* process) const {
        return common::NotificationFolder() + "/" + QString::number(process->processId());
    }
    void Update() {
        ModalBoxes boxes;
        QTest::mouseClick(Control<QPushButton>(*form, "xpButton_Update"), Qt::LeftButton);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
        EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    }
};

TEST_F(AcrossProcessesTest, RunningDravixHasReloadedBeforeTheRunEnds) {
    StartDravix();
    FolderEvents events(folder.path);
    Update();
    // The conversion renamed the new draw file into place, and dravix read
    // it before answering: the run waited for that answer.
    EXPECT_TRUE(events.OpenedAfterLastRenameOnto("6x52.txt"));
    ASSERT_TRUE(form->LastNotifyOutcome().has_value());
    EXPECT_EQ(form->LastNotifyOutcome()->answered, 1);
    EXPECT_EQ(form->LastNotifyOutcome()->unanswered, 0);
}

TEST_F(AcrossProcessesTest, DravixThatIsGoneDoesNotHoldTheRunUp) {
    QProcess* gone = StartDravix();
    const QString socket = SocketOf(gone);
    ::kill(static_cast<pid_t>(gone->processId()), SIGKILL);
    gone->waitForFinished();
    ASSERT_TRUE(QFile::exists(socket));  // left behind

    FolderEvents events(folder.path);
    Update();
    EXPECT_FALSE(events.OpenedAfterLastRenameOnto("6x52.txt"));  // nobody reloaded
    ASSERT_TRUE(form->LastNotifyOutcome().has_value());
    EXPECT_EQ(form->LastNotifyOutcome()->answered, 0);
    EXPECT_EQ(form->LastNotifyOutcome()->unanswered, 0);
    EXPECT_EQ(form->LastNotifyOutcome()->staleRemoved, 1);
    EXPECT_FALSE(QFile::exists(socket));
}

TEST_F(AcrossProcessesTest, UnattendedRunReloadsARunningDravix) {
    InstallUpdaterIn(folder);
    StartDravix();
    FolderEvents events(folder.path);
    const ProcessResult result = RunUpdaterIn(
        folder, {"--run", "6x52", "--base-url", QString::fromStdString(server.BaseUrl())});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // dravix read the new draw file before the run told its last line.
    EXPECT_TRUE(events.OpenedAfterLastRenameOnto("6x52.txt"));
    EXPECT_NE(result.errors.find("dravix-updater: Telling running analyzers\n"), std::string::npos);
}

}  // namespace
}  // namespace updater
