/*
 * Carries the name of one game between running processes of the same user, over local sockets in a
 * private runtime folder. Each listener opens a socket named after its process id, so a sender
 * finds its peers by listing that folder. The sender writes one short line to each socket and
 * counts how it went; the listener decodes the line, runs its handler and only then answers "ok".
 * Encoder and decoder share one line format and must change together. Both sides rely on a Qt
 * event loop, and the sender runs its own until all peers are settled or the deadline passes.
 */
#include "common/notify/notification.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <vector>

namespace common {
namespace {

// The longest line: "game ", a name of at most 40 bytes and the line feed.
constexpr qint64 kMaxPayload = 64;
constexpr std::string_view kUserGamePrefix = "game ";

// A socket file name is the listener's process id.
bool ParsePid(const QString& name, pid_t* pid) {
    bool ok = false;
    const long value = name.toLong(&ok);
    // Formatting the value back accepts one spelling only: "012" parses as 12 but differs from
    // "12", so such a file is not taken for a socket.
    if (!ok || value <= 0 || name != QString::number(value)) return false;
    *pid = static_cast<pid_t>(value);
    return true;
}

// Signal 0 delivers nothing and only tests for the process. A failure such as EPERM still means
// that it exists, so ESRCH alone counts as gone.
bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Compares the user id the kernel reports for the peer with our effective one; a failed query
// counts as a different user.
bool PeerIsSameUser(const QLocalSocket* socket) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == ::geteuid();
}

}  // namespace

// An operator game travels as its index ("3\n" for index 3), another valid name as "game NAME\n".
// An invalid name gives an empty text, which SendPayload takes as nothing to send.
std::string NotificationPayload(std::string_view gameName) {
    for (const Game& game : OperatorGames())
        if (game.name == gameName) return std::to_string(game.index) + '\n';
    if (!UserGameNameError(gameName).empty()) return {};
    std::string line(kUserGamePrefix);
    line.append(gameName);
    line.push_back('\n');
    return line;
}

std::optional<std::string> NotifiedGame(std::string_view line) {
    if (line.size() > static_cast<size_t>(kMaxPayload) || line.size() < 2 || line.back() != '\n')
        return std::nullopt;
    line.remove_suffix(1);
    // One character can only be an operator index, since the other form starts with a prefix of
    // five bytes.
    if (line.size() == 1) {
        const Game* game = line[0] >= '0' && line[0] <= '9' ? OperatorGame(line[0] - '0') : nullptr;
        if (!game) return std::nullopt;
        return game->name;
    }
    if (!line.starts_with(kUserGamePrefix)) return std::nullopt;
    line.remove_prefix(kUserGamePrefix.size());
    if (!UserGameNameError(line).empty()) return std::nullopt;
    return std::string(line);
}

QString NotificationFolder(QString* error) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        if (error) *error = QStringLiteral("no runtime folder");
        return {};
    }
    const QString folder = runtime + QLatin1Char('/') + QLatin1String(kUpdateNotificationName);
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder is fine here, because the check below judges new and old ones alike.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = QStringLiteral("cannot create ") + folder;
        return {};
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused. Any right
    // for group or others fails too: 0750 & 077 leaves 050, while 0700 leaves 0.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        if (error) *error = folder + QStringLiteral(" is not a private folder of this user");
        return {};
    }
    return folder;
}

UpdateListener::UpdateListener(std::function<void(const std::string&)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

UpdateListener::~UpdateListener() {
    if (server_) {
        // The path is read first because close() clears the server's name.
        const QString path = server_->fullServerName();
        server_->close();
        QFile::remove(path);
    }
}

bool UpdateListener::IsListening() const {
    return server_ && server_->isListening();
}

QString UpdateListener::SocketPath() const {
    return server_ ? server_->fullServerName() : QString();
}

bool UpdateListener::Listen(QString* error) {
    if (IsListening()) return true;
    const QString folder = NotificationFolder(error);
    if (folder.isEmpty()) return false;
    const QString path = folder + QLatin1Char('/') + QString::number(::getpid());
    QLocalServer::removeServer(path);  // a leftover of an earlier process with our pid
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        if (error) *error = server->errorString();
        return false;
    }
    // The member is set only after listen() succeeded, so a failed attempt can be repeated. From
    // here the QObject parent owns the server.
    server_ = server.release();
    connect(server_, &QLocalServer::newConnection, this, &UpdateListener::OnNewConnection);
    return true;
}

void UpdateListener::OnNewConnection() {
    // One signal may stand for several waiting connections, hence the loop.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Connected before the user check, so that a refused socket is deleted as well.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Bytes that came before readyRead was connected raise no new signal for themselves, so
        // they are read now.
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void UpdateListener::OnReadyRead(QLocalSocket* socket) {
    // A partial line waits for more data, but over 64 bytes without a line feed end the
    // connection.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxPayload) socket->abort();
        return;
    }
    // Reading one byte more than allowed lets an overlong line show: 65 bytes fail the size test
    // in NotifiedGame instead of passing as a cut line.
    const QByteArray line = socket->readLine(kMaxPayload + 1);
    // A connection carries one notification; whatever follows the first line is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    std::optional<std::string> game = NotifiedGame(std::string_view(line.constData(), line.size()));
    if (!game) {
        socket->abort();  // not a notification: ignored, no answer
        return;
    }
    pending_.push_back({socket, std::move(*game)});
    HandlePending();
}

void UpdateListener::HandlePending() {
    // A handler may open a modal box and so run a nested event loop, in which
    // further notifications arrive: they wait here and are handled in turn.
    if (handling_) return;
    handling_ = true;
    while (!pending_.empty()) {
        // Copied and removed before the handler runs, since a nested event loop may append to the
        // queue meanwhile.
        const Pending next = pending_.front();
        pending_.pop_front();
        if (handler_) handler_(next.gameName);
        // The answer follows the handler's return, so the sender's deadline has to cover the
        // handler's running time as well.
        if (next.socket->state() == QLocalSocket::ConnectedState) {
            next.socket->write("ok\n");
            next.socket->flush();
            next.socket->disconnectFromServer();
        }
    }
    handling_ = false;
}

namespace {

// One listener as the sender sees it.
struct Probe {
    QString path;
    pid_t pid = 0;
    std::unique_ptr<QLocalSocket> socket;
    // Set once the outcome is counted; it keeps a later signal from lowering the open count a
    // second time.
    bool done = false;
};

}  // namespace

namespace {

NotifyOutcome SendPayload(const QByteArray& payload, int deadlineMs) {
    NotifyOutcome outcome;
    if (payload.isEmpty()) return outcome;
    const QString folder = NotificationFolder();
    if (folder.isEmpty()) return outcome;

    QEventLoop loop;
    int open = 0;
    std::vector<std::unique_ptr<Probe>> probes;
    auto finish = [&](Probe& p) {
        if (p.done) return;
        p.done = true;
        if (--open == 0) loop.quit();
    };

    // Qt lists sockets under System, so Files alone would miss them.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::System | QDir::Files);
    for (const QFileInfo& entry : entries) {
        auto probe = std::make_unique<Probe>();
        if (!ParsePid(entry.fileName(), &probe->pid)) continue;
        probe->path = entry.filePath();
        probe->socket = std::make_unique<QLocalSocket>();
        // The reference outlives the move and any growth of the vector, as the probe itself stays
        // in place on the heap.
        Probe& p = *probe;
        probes.push_back(std::move(probe));
        // Counted before connecting, because connectToServer may report an error at once, and
        // finish then lowers the count.
        ++open;
        QObject::connect(p.socket.get(), &QLocalSocket::connected, [&p, &payload] {
            p.socket->write(payload);
            p.socket->flush();
        });
        QObject::connect(p.socket.get(), &QLocalSocket::readyRead, [&] {
            if (!p.socket->canReadLine()) return;
            if (p.socket->readLine(kMaxPayload) == "ok\n")
                ++outcome.answered;
            else
                ++outcome.unanswered;
            finish(p);
        });
        QObject::connect(p.socket.get(), &QLocalSocket::errorOccurred,
                         [&](QLocalSocket::LocalSocketError e) {
                             // The listener closes after its answer, which arrives here as an
                             // error of a probe already counted.
                             if (p.done) return;
                             const bool refused = e == QLocalSocket::ConnectionRefusedError ||
                                                  e == QLocalSocket::ServerNotFoundError;
                             // A refused connection alone does not prove a leftover: the file is
                             // removed only when its process is gone, while a living one counts as
                             // not ready.
                             if (refused && ProcessIsGone(p.pid)) {
                                 if (QFile::remove(p.path)) ++outcome.staleRemoved;
                             } else if (refused) {
                                 ++outcome.notReady;
                             } else {
                                 ++outcome.unanswered;  // closed without an answer
                             }
                             finish(p);
                         });
        p.socket->connectToServer(p.path);
    }

    // Probes that all failed while connecting leave the count at 0, and waiting would only run
    // into the deadline. The timer is one limit for all peers together, not one for each.
    if (open > 0) {
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    for (auto& p : probes) {
        if (!p->done) {
            ++outcome.unanswered;
            p->done = true;
        }
        // The slots refer to locals of this function, so they are cut off before abort() can raise
        // further signals.
        p->socket->disconnect();
        p->socket->abort();
    }
    return outcome;
}

}  // namespace

// An index without an operator game sends nothing and returns an outcome with its default values.
NotifyOutcome SendUpdateNotification(int gameIndex, int deadlineMs) {
    const Game* game = OperatorGame(gameIndex);
    return game ? SendUpdateNotificationFor(game->name, deadlineMs) : NotifyOutcome{};
}

NotifyOutcome SendUpdateNotificationFor(std::string_view gameName, int deadlineMs) {
    return SendPayload(QByteArray::fromStdString(NotificationPayload(gameName)), deadlineMs);
}

}  // namespace common
