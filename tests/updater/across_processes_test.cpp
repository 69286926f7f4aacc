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

#include "samples/operator_site.h"
#include "tests/support/modal_boxes.h"
#include "tests/updater/http_test_server.h"
#include "tests/updater/window_test_support.h"
#include "updater/core/zipreader.h"
#include "updater/gui/radiogroup.h"
#include "updater/gui/settingsfile.h"
#include "updater/gui/updaterwindow.h"

namespace updater {
namespace {

// Watches the program folder for opens and renames into it, in order.
class FolderEvents {
  public:
    // Non-blocking, so that a read of an empty queue fails at once instead of waiting for the next
    // event; close-on-exec keeps the descriptor out of the processes the tests start.
    explicit FolderEvents(const std::filesystem::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Events count from here on, so a watch is made before the run it is to observe.
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO), 0);
    }
    ~FolderEvents() { close(fd_); }

    // Whether the named file was opened after the last rename onto it.
    bool OpenedAfterLastRenameOnto(const std::string& name) {
        // The kernel writes inotify_event records straight into this buffer, hence the alignment.
        // One read returns several whole records, never part of one.
        alignas(inotify_event) char buffer[65536];
        // Ends when the queue is drained (-1). Events of other names are dropped for good and the
        // two flags outlast the call, so one watch should be asked about one name only.
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // len is 0 for events on the folder itself, which carry no name.
                if (event->len > 0 && name == event->name) {
                    // A rename forgets earlier opens: open, rename gives false; open, rename, open
                    // gives true.
                    if (event->mask & IN_MOVED_TO) {
                        renamedOnto_ = true;
                        openedSince_ = false;
                    }
                    if (event->mask & IN_OPEN) openedSince_ = true;
                }
                // Records vary in length: len counts the name with its padding, so this lands on
                // the next header.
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

// Starts real analyzers beside an updater window in this process. Members are destroyed in reverse
// order, so the window goes before the reader it was given, and the folder goes last.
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
        // The second choice is the one whose run rewrites 6x52.txt, the file the tests watch.
        QTest::mouseClick(
            Control<RadioGroup>(*form, "RadioGroup1")->findChildren<QRadioButton*>().at(1),
            Qt::LeftButton);
    }
    // Runs before the members are destroyed, so no analyzer is still using the folder when it
    // goes. A process that has already ended does no harm here.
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
        // The test looks for the socket in its own NotificationFolder(), so the child must be
        // given the same runtime folder.
        env.insert("XDG_RUNTIME_DIR", folder.runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->start(DRAVIX_BIN_DIR "/dravix",
                       {QString::fromStdString((folder.path / "6x52.txt").string())});
        EXPECT_TRUE(process->waitForStarted());
        const QString socket = SocketOf(process.get());
        // The socket file, named after the process id, is the sign that dravix listens; an update
        // started earlier could miss it. A failure here is not fatal, so the process still reaches
        // the list that TearDown kills.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000));
        analyzers.push_back(std::move(process));
        return analyzers.back().get();
    }
    // Works only while the process runs: QProcess reports an id of 0 afterwards.
    QString SocketOf(const QProcess* process) const {
        return common::NotificationFolder() + "/" + QString::number(process->processId());
    }
    void Update() {
        // Must exist before the click, since a box would block inside it. An unexpected box is
        // closed and its text fails the check below, instead of hanging the test.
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
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(form->LastNotifyOutcome().has_value());
    EXPECT_EQ(form->LastNotifyOutcome()->answered, 1);
    EXPECT_EQ(form->LastNotifyOutcome()->unanswered, 0);
}

TEST_F(AcrossProcessesTest, DravixThatIsGoneDoesNotHoldTheRunUp) {
    QProcess* gone = StartDravix();
    // Taken before the kill, while the process id can still be read.
    const QString socket = SocketOf(gone);
    ::kill(static_cast<pid_t>(gone->processId()), SIGKILL);
    // SIGKILL leaves dravix no chance to remove its socket; after this wait the file has no
    // process behind it.
    gone->waitForFinished();
    ASSERT_TRUE(QFile::exists(socket));  // left behind

    FolderEvents events(folder.path);
    Update();
    // Also shows that the updater itself does not open the file after the rename, so an open seen
    // in the other tests comes from the analyzer.
    EXPECT_FALSE(events.OpenedAfterLastRenameOnto("6x52.txt"));  // nobody reloaded
    ASSERT_TRUE(form->LastNotifyOutcome().has_value());
    EXPECT_EQ(form->LastNotifyOutcome()->answered, 0);
    // A dead socket counts as stale, not as an analyzer that failed to answer.
    EXPECT_EQ(form->LastNotifyOutcome()->unanswered, 0);
    EXPECT_EQ(form->LastNotifyOutcome()->staleRemoved, 1);
    EXPECT_FALSE(QFile::exists(socket));
}

TEST_F(AcrossProcessesTest, UnattendedRunReloadsARunningDravix) {
    InstallUpdaterIn(folder);
    StartDravix();
    FolderEvents events(folder.path);
    // The updater is a process of its own here, so the outcome is read from its exit code and its
    // error output.
    const ProcessResult result = RunUpdaterIn(
        folder, {"--run", "6x52", "--base-url", QString::fromStdString(server.BaseUrl())});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // dravix read the new draw file before the run told its last line.
    EXPECT_TRUE(events.OpenedAfterLastRenameOnto("6x52.txt"));
    EXPECT_NE(result.errors.find("dravix-updater: Telling running analyzers\n"), std::string::npos);
}

// Games of the user's own, each with its draw file, and a source for one.
struct OwnGameAcrossProcessesTest : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;
    ZipArchiveReader reader;
    std::vector<std::unique_ptr<QProcess>> processes;

    static constexpr char kOldDraw[] = "1 28.01.2025 50 1 2 3 4 + 11 1\r\n";
    void SetUp() override {
        // Both games have the same shape, and one name begins with the other, so a match on part
        // of the name would reach the wrong game.
        folder.Write("games_dravix.txt", "5x50+2x12 Euro 5+2\n5x50+2x12 Euro\n");
        folder.Write("Euro 5+2.txt", kOldDraw);
        folder.Write("Euro.txt", kOldDraw);
        // The second row is kOldDraw in the source's notation: 2025-01-28;50;1;2;3;4;11;1 is the
        // draw of 28.01.2025. Only the row of 2025-01-31 is new, and it becomes draw 2.
        server.Serve("/main/euro.csv", {200,
                                        "Date;N1;N2;N3;N4;N5;Star 1;Star 2\r\n"
                                        "2025-01-31;5;17;23;34;41;3;12\r\n"
                                        "2025-01-28;50;1;2;3;4;11;1\r\n"});
    }
    void TearDown() override {
        for (auto& p : processes) {
            p->kill();
            p->waitForFinished();
        }
    }
    // Serves dravix and the notify peer alike: either must create a socket named after its process
    // id.
    QProcess* Start(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", folder.runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted());
        const QString socket =
            common::NotificationFolder() + "/" + QString::number(process->processId());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }
    // A dravix on a game of the games file in the program folder.
    QProcess* StartDravix(const QString& game) {
        return Start(DRAVIX_BIN_DIR "/dravix",
                     {"--data-dir", QString::fromStdString(folder.path.string()), "--game", game});
    }
    QString Marker() const { return QString::fromStdString((folder.path / "marker").string()); }
};

TEST_F(OwnGameAcrossProcessesTest, ADravixOnTheUpdatedGameReloadsBeforeTheWindowsRunEnds) {
    StartDravix("Euro 5+2");
    StartDravix("Euro");
    UpdaterSetup setup = SetupFor(folder, server.BaseUrl());
    // Added before setup is moved into the window, which builds its list of source games from it.
    setup.settings.sources.push_back({"Euro 5+2", server.BaseUrl() + "euro.csv", "*.csv"});
    UpdaterWindow form(std::move(setup), reader);
    ASSERT_EQ(form.SourceGames().size(), 1u);
    // The source's game comes after the buttons at 0 to kGameCount - 1.
    QTest::mouseClick(
        Control<RadioGroup>(form, "RadioGroup1")->findChildren<QRadioButton*>().at(kGameCount),
        Qt::LeftButton);
    FolderEvents events(folder.path);
    {
        ModalBoxes boxes;
        QTest::mouseClick(Control<QPushButton>(form, "xpButton_Update"), Qt::LeftButton);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
    }
    EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("Euro 5+2.txt"),
              "2 31.01.2025 5 17 23 34 41 + 3 12\r\n1 28.01.2025 50 1 2 3 4 + 11 1\r\n");
    // Both heard of it and answered; the one on the game read the new file
    // before it answered.
    ASSERT_TRUE(form.LastNotifyOutcome().has_value());
    // The analyzer on Euro answers too, although its game was not updated; the last check shows
    // that its draw file stayed as it was.
    EXPECT_EQ(form.LastNotifyOutcome()->answered, 2);
    EXPECT_EQ(form.LastNotifyOutcome()->unanswered, 0);
    EXPECT_TRUE(events.OpenedAfterLastRenameOnto("Euro 5+2.txt"));
    EXPECT_EQ(folder.Read("Euro.txt"), kOldDraw);
}

TEST_F(OwnGameAcrossProcessesTest, AnUnattendedRunOfTheGameIsSeenByAListener) {
    Settings settings;
    settings.baseUrl = server.BaseUrl();
    settings.sources.push_back({"Euro 5+2", server.BaseUrl() + "euro.csv", "*.csv"});
    // Saved to disk because the updater runs as another process; the command line below names only
    // the game, so address and source come from this file.
    ASSERT_TRUE(SaveSettings(settings, folder.SettingsPath()));
    Start(DRAVIX_NOTIFY_PEER, {"listen", Marker()});
    InstallUpdaterIn(folder);
    const ProcessResult result = RunUpdaterIn(folder, {"--run", "Euro 5+2"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors.find("did not answer"), std::string::npos) << result.errors;
    // Written by the listener before it answered, so before the run ended.
    QFile marker(Marker());
    // The file exists only if the listener handled a notification, and its content shows that the
    // full game name, with space and plus sign, arrived intact.
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "handled Euro 5+2\n");
}

}  // namespace
}  // namespace updater
