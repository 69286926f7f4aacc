// The update notification: across real processes, and the listener's
// refusals in-process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "common/notify/notification.h"

namespace common {
namespace {

// Starts copies of the peer program as listeners, sends notifications from this process or from
// another peer, and judges the result by the counts returned and by the marker files the listeners
// write. Sender and listeners find each other only through sockets in a folder below
// XDG_RUNTIME_DIR, so the fixture sets that variable before a peer starts and the peers inherit
// it. Other tests check the payload text in both directions, and talk to an UpdateListener in this
// process over raw sockets to see what it refuses.
const QString kPeer = QStringLiteral(DRAVIX_NOTIFY_PEER);

// Every test gets its own runtime folder, so its sockets meet no others.
struct NotificationTest : ::testing::Test {
    // Declared before peers and so destroyed after them: the folder outlives the process objects
    // that use it.
    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> peers;

    // The variable serves both sides, the sends made from this process and each peer started
    // later.
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // Waits for each peer to end, so none is still running in the runtime folder when that is
    // removed.
    void TearDown() override {
        for (auto& p : peers) {
            p->kill();
            p->waitForFinished();
        }
    }
    // Returns only once the peer has printed "ready", which a listener does after its socket is
    // open; a send right afterwards cannot come too early. The pointer stays valid while peers
    // grows, because the vector moves only the owning pointers.
    QProcess* StartPeer(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->start(kPeer, args);
        EXPECT_TRUE(p->waitForReadyRead(10000)) << "peer did not start";
        EXPECT_EQ(p->readLine().trimmed(), "ready");
        peers.push_back(std::move(p));
        return peers.back().get();
    }
    QString Marker(int i) const { return runtime.filePath(QStringLiteral("marker%1").arg(i)); }
    // A file that does not exist reads as empty, so an empty result also stands for a listener
    // that handled nothing.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QDir::System is needed because Qt counts socket files as system entries on Unix; QDir::Files
    // alone would not list them.
    QStringList Sockets() const {
        return QDir(NotificationFolder()).entryList(QDir::System | QDir::Files);
    }
};

TEST_F(NotificationTest, EveryListenerHandlesItBeforeTheSenderReturns) {
    StartPeer({"listen", Marker(1)});
    StartPeer({"listen", Marker(2)});
    // Index 2 is the game 3x10. The markers are read right after this call without any waiting,
    // which works only because a listener answers after its handler has run.
    const NotifyOutcome outcome = SendUpdateNotification(2);
    EXPECT_EQ(outcome.answered, 2);
    EXPECT_EQ(outcome.unanswered, 0);
    // Written by the listeners' handlers before they answered.
    EXPECT_EQ(Read(Marker(1)), "handled 3x10\n");
    EXPECT_EQ(Read(Marker(2)), "handled 3x10\n");
}

TEST_F(NotificationTest, SenderInAnotherProcessReachesTheListeners) {
    StartPeer({"listen", Marker(1)});
    QProcess sender;
    sender.start(kPeer, {"send", "1"});
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_EQ(sender.readAll().trimmed(), "answered 1 unanswered 0 stale 0");
    EXPECT_EQ(Read(Marker(1)), "handled 6x52\n");
}

TEST_F(NotificationTest, AGameOfTheUsersOwnReachesListenersInOtherProcesses) {
    StartPeer({"listen", Marker(1)});
    StartPeer({"listen", Marker(2)});
    QProcess sender;
    sender.start(kPeer, {"send-game", "Euro 5+2"});
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_EQ(sender.readAll().trimmed(), "answered 2 unanswered 0 stale 0");
    EXPECT_EQ(Read(Marker(1)), "handled Euro 5+2\n");
    EXPECT_EQ(Read(Marker(2)), "handled Euro 5+2\n");

    // An operator game by its name goes out as its index, as it always has.
    EXPECT_EQ(SendUpdateNotificationFor("5x42").answered, 2);
    // The peer appends to its marker, so the earlier line stays and each further notification adds
    // one.
    EXPECT_EQ(Read(Marker(1)), "handled Euro 5+2\nhandled 5x42\n");
    // A name no game may have sends nothing.
    for (const char* bad : {"6x49", "a/b", "", "-x", "Euro\n1"})
        EXPECT_EQ(SendUpdateNotificationFor(bad).answered, 0) << bad;
    EXPECT_EQ(Read(Marker(2)), "handled Euro 5+2\nhandled 5x42\n");
}

// Covers both directions: NotificationPayload makes the line for a name, or an empty one for a
// name that is refused, and NotifiedGame reads the name back from a line.
TEST(NotificationPayloadTest, OperatorGamesKeepTheirDigitAndUserGamesTheirName) {
    const struct {
        const char* name;
        std::string payload;
    } cases[] = {
        {"5x42", "0\n"},
        {"6x52", "1\n"},
        {"3x10", "2\n"},
        {"20x80", "3\n"},
        {"Euro 5+2", "game Euro 5+2\n"},
        {"Lotto 6 aus 49", "game Lotto 6 aus 49\n"},
        {"L\xc3\xb6tto", "game L\xc3\xb6tto\n"},  // UTF-8 bytes are a name's own
        {"6x49", ""},                             // a shape name names no user's game
        {"", ""},
        {" Euro", ""},
        {"Euro ", ""},
        {".hidden", ""},
        {"-x", ""},
        {"a/b", ""},
        {"a\\b", ""},
        {"a\"b", ""},
        {"a\nb", ""},
        {"a\x7f", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotificationPayload(c.name), c.payload);
        // Refused names have no line to read back, so the return trip is checked only where a
        // payload exists.
        if (!c.payload.empty()) {
            EXPECT_EQ(NotifiedGame(c.payload), std::string(c.name));
        }
    }
    // A name may have 40 characters of this kind; the 41st makes it refused when sending here and
    // when reading in the list below.
    const std::string forty(40, 'a');
    EXPECT_EQ(NotifiedGame(std::string("game ").append(forty).append("\n")), forty);
    EXPECT_EQ(NotificationPayload(forty + "a"), "");

    // Lines that name no game.
    for (const std::string& line :
         {std::string("4\n"), std::string("9\n"), std::string("x\n"), std::string("12\n"),
          std::string("1"), std::string("1\r\n"), std::string(" 1\n"), std::string("game \n"),
          std::string("game Euro"), std::string("Game Euro\n"), std::string("gameEuro\n"),
          std::string("game  Euro\n"), std::string("game 6x49\n"), std::string("game a/b\n"),
          std::string("game a\x01\n"), std::string("game a\nb\n"),
          std::string("game ").append(forty).append("a\n"), std::string("game Euro 5+2\n\n"),
          std::string("\n")}) {
        SCOPED_TRACE(line);
        // The whole line must match: "4\n" is past the last index 3, "12\n" has a digit too many,
        // and "1" lacks its line end.
        EXPECT_EQ(NotifiedGame(line), std::nullopt);
    }
}

TEST_F(NotificationTest, SocketOfAKilledListenerIsRemoved) {
    QProcess* dead = StartPeer({"listen", Marker(1)});
    StartPeer({"listen", Marker(2)});
    ASSERT_EQ(Sockets().size(), 2);
    ::kill(static_cast<pid_t>(dead->processId()), SIGKILL);
    // The process must be gone before the send, so that its socket file has no one behind it and
    // counts as stale.
    ASSERT_TRUE(dead->waitForFinished(10000));
    EXPECT_EQ(Sockets().size(), 2);  // SIGKILL leaves the socket file behind

    const NotifyOutcome outcome = SendUpdateNotification(3);
    EXPECT_EQ(outcome.staleRemoved, 1);
    EXPECT_EQ(outcome.answered, 1);
    EXPECT_EQ(Sockets().size(), 1);
    EXPECT_EQ(Read(Marker(2)), "handled 20x80\n");
}

// The hanging peer accepts the connection but never replies, so only the deadline of 300 ms ends
// the wait for it. The bound of 5000 ms leaves room for a slow machine, and the other listener
// must still be counted as answered.
TEST_F(NotificationTest, HungListenerIsGivenUpAtTheDeadline) {
    StartPeer({"hang"});
    StartPeer({"listen", Marker(1)});
    QElapsedTimer clock;
    clock.start();
    const NotifyOutcome outcome = SendUpdateNotification(1, 300);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(outcome.answered, 1);
    EXPECT_EQ(outcome.unanswered, 1);
    EXPECT_EQ(Read(Marker(1)), "handled 6x52\n");
}

// Valid indexes are 0 to 3, so -1, 4 and 10 stop at the sender even though a listener is waiting,
// and its marker stays empty.
TEST_F(NotificationTest, NoListenerAndBadGameIndexSendNothing) {
    EXPECT_EQ(SendUpdateNotification(1).answered, 0);
    StartPeer({"listen", Marker(1)});
    for (int bad : {-1, 4, 10})
        EXPECT_EQ(SendUpdateNotification(bad).answered, 0) << bad;
    EXPECT_EQ(Read(Marker(1)), "");
}

TEST_F(NotificationTest, ListenerIgnoresEveryOtherPayload) {
    // Declared before the listener, whose handler refers to it, so it is still there for as long
    // as the listener lives.
    std::vector<std::string> handled;
    UpdateListener listener([&](const std::string& game) { handled.push_back(game); });
    ASSERT_TRUE(listener.Listen());
    for (const QByteArray& payload :
         {QByteArray("7\n"), QByteArray("x\n"), QByteArray("12\n"), QByteArray("1"),
          QByteArray(" 1\n"), QByteArray(100, '1'), QByteArray("game 6x49\n"),
          QByteArray("game a/b\n"), QByteArray("game ") + QByteArray(41, 'a') + "\n",
          QByteArray("game ") + QByteArray(200, 'a') + "\n"}) {
        SCOPED_TRACE(payload.left(10).toStdString());
        // A new connection for each payload, so that an unfinished line cannot run together with
        // the next one.
        QLocalSocket socket;
        socket.connectToServer(listener.SocketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(payload);
        socket.flush();
        // The listener closes such a connection without an answer (or, for an
        // unfinished line, keeps waiting for the rest).
        QTest::qWait(50);
        EXPECT_EQ(socket.readAll(), "");
    }
    EXPECT_TRUE(handled.empty());

    QLocalSocket socket;
    socket.connectToServer(listener.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("1\n");
    // The listener lives in this same thread. qWaitFor keeps the event loop running, so the
    // listener can read and answer; a wait that blocked on the client socket alone would give it
    // no turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.canReadLine(); }, 2000));
    EXPECT_EQ(socket.readLine(), "ok\n");
    EXPECT_EQ(handled, std::vector<std::string>{"6x52"});

    QLocalSocket own;
    own.connectToServer(listener.SocketPath());
    ASSERT_TRUE(own.waitForConnected(2000));
    own.write("game Euro 5+2\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.canReadLine(); }, 2000));
    EXPECT_EQ(own.readLine(), "ok\n");
    EXPECT_EQ(handled, (std::vector<std::string>{"6x52", "Euro 5+2"}));
}

TEST_F(NotificationTest, FolderThatIsNotPrivateIsRefused) {
    // The folder NotificationFolder would make for itself, set up here beforehand with the wrong
    // mode. It must be refused, not put right, and Listen must fail with it.
    const QString folder = runtime.filePath(QLatin1String(kUpdateNotificationName));
    QDir().mkdir(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QString error;
    EXPECT_EQ(NotificationFolder(&error), QString());
    EXPECT_FALSE(error.isEmpty());
    UpdateListener listener([](const std::string&) {});
    EXPECT_FALSE(listener.Listen());

    // The name has to be free before the link can take its place.
    QDir(folder).removeRecursively();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));  // a link, even to a 0700 folder
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
    EXPECT_EQ(NotificationFolder(), QString());

    // Removes the link itself and not the folder it points to, so the next call finds nothing
    // under that name.
    QFile::remove(folder);
    EXPECT_EQ(NotificationFolder(), folder);  // made anew, private
    struct stat st {};
    // lstat does not follow links, so the mode read belongs to the entry at this path itself; the
    // mask then drops the file type bits and leaves the permissions.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace common
