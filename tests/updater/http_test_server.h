// A small HTTP server on 127.0.0.1 for the updater's tests: an ephemeral
// port, GET only, one request per connection. Each path answers with a
// status and a body (a redirect with its Location; a body that trickles one
// byte per interval, or whose length is not announced; further headers);
// every request is recorded with its Referer and Accept-Encoding, and a hook runs when a request
// arrives (while the client waits for it). Over TLS when given a certificate and key.
#pragma once

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>

class HttpTestServer {
  public:
    struct Answer {
        Answer(int status_ = 200, std::string body_ = {}, std::string location_ = {},
               int trickleMs_ = 0, bool announceLength_ = true, size_t trickleBytes_ = 1)
            : status(status_),
              body(std::move(body_)),
              location(std::move(location_)),
              trickleMs(trickleMs_),
              announceLength(announceLength_),
              trickleBytes(trickleBytes_) {}
        int status;
        std::string body;
        std::string location;  // sent as "Location:" when not empty
        int trickleMs;         // > 0: one byte of the body per interval
        bool announceLength;   // send "Content-Length:"
        size_t trickleBytes;   // bytes sent per interval
        std::string headers;   // further header lines, each ending in CR LF
    };
    struct Request {
        std::string path;
        std::string referer;
        std::string acceptEncoding;  // the "Accept-Encoding:" header, when sent
    };

    HttpTestServer() : server_(std::make_unique<QTcpServer>()) { Start(); }
    // Over TLS with the given configuration (certificate and key).
    explicit HttpTestServer(const QSslConfiguration& tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        server_ = std::move(server);
        tls_ = true;
        Start();
    }

    bool IsListening() const { return server_->isListening(); }
    int Port() const { return server_->serverPort(); }
    std::string Origin() const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port());
    }
    std::string BaseUrl() const { return Origin() + "/main/"; }

    // What path answers; every other path answers 404.
    void Serve(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }

    std::vector<Request> requests;
    std::function<void(const Request&)> onRequest;

  private:
    void Start() {
        server_->listen(QHostAddress::LocalHost, 0);
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable,
                         [this] { Accept(); });
    }
    void Accept() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                buffers_[socket] += socket->readAll().toStdString();
                const std::string& text = buffers_[socket];
                if (text.find("\r\n\r\n") == std::string::npos) return;
                Respond(socket, text);
                buffers_.erase(socket);
            });
        }
    }

    void Respond(QTcpSocket* socket, const std::string& requestHead) {
        Request request;
        const size_t pathStart = requestHead.find(' ') + 1;
        request.path = requestHead.substr(pathStart, requestHead.find(' ', pathStart) - pathStart);
        const auto header = [&](const std::string& name) {
            const std::string key = "\r\n" + name + ": ";
            const size_t at = requestHead.find(key);
            if (at == std::string::npos) return std::string();
            const size_t start = at + key.size();
            return requestHead.substr(start, requestHead.find("\r\n", start) - start);
        };
        request.referer = header("Referer");
        request.acceptEncoding = header("Accept-Encoding");
        requests.push_back(request);
        if (onRequest) onRequest(request);

        const auto found = answers_.find(request.path);
        const Answer answer = found != answers_.end() ? found->second : Answer{404, "Not Found"};
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) +
                           (answer.status < 400 ? " OK" : " Failed") +
                           "\r\nContent-Type: application/octet-stream";
        if (answer.announceLength)
            head += "\r\nContent-Length: " + std::to_string(answer.body.size());
        if (!answer.location.empty()) head += "\r\nLocation: " + answer.location;
        head += "\r\nConnection: close\r\n" + answer.headers + "\r\n";
        if (answer.trickleMs <= 0) {
            const std::string reply = head + answer.body;
            socket->write(reply.data(), static_cast<qint64>(reply.size()));
            socket->disconnectFromHost();
            return;
        }
        socket->write(head.data(), static_cast<qint64>(head.size()));
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<size_t>(0);
        QObject::connect(timer, &QTimer::timeout, socket,
                         [socket, timer, sent, body = answer.body, n = answer.trickleBytes] {
                             if (*sent >= body.size()) {
                                 timer->stop();
                                 socket->disconnectFromHost();
                                 return;
                             }
                             const size_t count = std::min(n, body.size() - *sent);
                             socket->write(body.data() + *sent, static_cast<qint64>(count));
                             *sent += count;
                         });
        timer->start(answer.trickleMs);
    }

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    std::map<std::string, Answer> answers_;
    std::map<QTcpSocket*, std::string> buffers_;
};
