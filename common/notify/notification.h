// The update notification between the programs: after the updater has
// rewritten a draw file it tells every running analyzer which game's file it
// was, and waits until each has reloaded.
//
// Transport: each running analyzer listens on a local socket named after its
// process id, in a private folder of the user's runtime folder (mode 0700,
// owned by the user; anything else is refused). The sender connects to every
// socket there, writes one line naming the game, and waits for each
// listener's "ok" line, which the listener writes after its handler (the
// reload) has returned. One deadline covers all listeners, so a
// hung one never holds the sender for long. Sockets left behind by processes
// that no longer run are removed by the sender. A listener accepts only
// peers of its own user and ignores every payload but these two lines:
//
//     "1\n"                an operator game by its index, one ASCII digit 0 to 3
//                          (the form every version of both programs knows)
//     "game Euro 5+2\n"    a game of the user's own by its name, which keeps
//                          the rules of a user's game name (UserGameNameError:
//                          at most 40 bytes, no control character, '/', '\\'
//                          or '"', no shape name)
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/games.h"

class QLocalServer;
class QLocalSocket;

namespace common {

// The notification's fixed name, the same in both programs: the name of the
// socket folder.
inline constexpr char kUpdateNotificationName[] = "dravix-update-notification";

// The private socket folder, created with mode 0700 when missing. Empty (with
// *error set) when it is not a real directory owned by this user without
// group or other access, or cannot be made.
QString NotificationFolder(QString* error = nullptr);

// The line that names a game: "N\n" for an operator game (by its name),
// "game NAME\n" for a game of the user's own. Empty for a name that is
// neither (a shape name of no operator game, a name that breaks the rules).
std::string NotificationPayload(std::string_view gameName);
// The game a received line names (its name: "6x52" for "1\n"); nothing for
// any other line. The line includes its line feed.
std::optional<std::string> NotifiedGame(std::string_view line);

// One analyzer's end of the notification.
class UpdateListener : public QObject {
    Q_OBJECT
  public:
    // handler is called with the game name of each valid notification.
    explicit UpdateListener(std::function<void(const std::string& gameName)> handler,
                            QObject* parent = nullptr);
    ~UpdateListener() override;

    // Starts listening; false (with *error set) when the folder is unsafe or
    // the socket cannot be created. Calling it again while listening is a
    // no-op.
    bool Listen(QString* error = nullptr);
    bool IsListening() const;
    QString SocketPath() const;

  private:
    struct Pending {
        QLocalSocket* socket;
        std::string gameName;
    };
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    void HandlePending();

    std::function<void(const std::string&)> handler_;
    QLocalServer* server_ = nullptr;
    std::deque<Pending> pending_;
    bool handling_ = false;  // a handler is running (it may open a modal box)
};

struct NotifyOutcome {
    int answered = 0;      // listeners that handled it and answered
    int unanswered = 0;    // listeners that gave no answer before the deadline
    int notReady = 0;      // sockets that refused while their process runs
    int staleRemoved = 0;  // sockets of processes gone, removed
};

// Sends the game index to every running analyzer and waits for their answers,
// at most deadlineMs in all; processes events meanwhile (the caller's window
// stays responsive). A game index outside 0 to 3 sends nothing.
NotifyOutcome SendUpdateNotification(int gameIndex, int deadlineMs = 10000);
// The same for a game by its name: an operator game or one of the user's
// own (NotificationPayload); any other name sends nothing.
NotifyOutcome SendUpdateNotificationFor(std::string_view gameName, int deadlineMs = 10000);

}  // namespace common
