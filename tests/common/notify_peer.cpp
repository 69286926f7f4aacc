// A second process for the notification tests.
//
//   notify_peer listen MARKER   an analyzer's end: on each notification it
//                               appends "handled GAME" (the game's name) to
//                               the file MARKER (before answering) and goes
//                               on listening
//   notify_peer hang            takes connections at its socket and never
//                               answers
//   notify_peer send N          sends game index N, prints the outcome
//   notify_peer send-game NAME  sends the game of that name, prints the outcome
//
// "ready" on stdout means it listens (or, for send, nothing).
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>

#include "common/notify/notification.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "listen") {
        const QString marker = args[2];
        common::UpdateListener listener([marker](const std::string& game) {
            QFile f(marker);
            if (f.open(QIODevice::Append)) {
                QByteArray line("handled ");
                line.append(QByteArray::fromStdString(game));
                line.append('\n');
                f.write(line);
            }
        });
        if (!listener.Listen()) return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (args.size() >= 2 && args[1] == "hang") {
        const QString path = common::NotificationFolder() + "/" + QString::number(::getpid());
        QLocalServer server;
        if (!server.listen(path)) return 1;
        QList<QLocalSocket*> held;
        QObject::connect(&server, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* s = server.nextPendingConnection())
                held << s;
        });
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (args.size() >= 3 && (args[1] == "send" || args[1] == "send-game")) {
        const auto outcome = args[1] == "send"
                                 ? common::SendUpdateNotification(args[2].toInt(), 3000)
                                 : common::SendUpdateNotificationFor(args[2].toStdString(), 3000);
        std::printf("answered %d unanswered %d stale %d\n", outcome.answered, outcome.unanswered,
                    outcome.staleRemoved);
        return 0;
    }
    return 2;
}
