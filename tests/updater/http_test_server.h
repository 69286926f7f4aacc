// A small HTTP server on 127.0.0.1 for the updater's tests: an ephemeral
// port, GET only, one request per connection. Each path answers with a
// status and a body; every request is recorded with its Referer, and a hook
// runs when a request arrives (while the client waits for it).
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <string>

class HttpTestServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    struct Request {
        std::string path;
        std::string referer;
    };

    HttpTestServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
    }

    bool IsListening() const { return server_.isListening(); }
    int Port() const { return server_.serverPort(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/main/"; }

    // What path answers; every other path answers 404.
    void Serve(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }

    std::vector<Request> requests;
    std::function<void(const Request&)> onRequest;

  private:
    void Accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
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

    void Respond(QTcpSocket* socket, const std::string& head) {
        Request request;
        const size_t pathStart = head.find(' ') + 1;
        request.path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
        const std::string key = "\r\nReferer: ";
        if (const size_t at = head.find(key); at != std::string::npos) {
            const size_t start = at + key.size();
            request.referer = head.substr(start, head.find("\r\n", start) - start);
        }
        requests.push_back(request);
        if (onRequest) onRequest(request);

        const auto found = answers_.find(request.path);
        const Answer answer = found != answers_.end() ? found->second : Answer{404, "Not Found"};
        const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) +
                                  (answer.status < 400 ? " OK" : " Failed") +
                                  "\r\nContent-Type: application/octet-stream"
                                  "\r\nContent-Length: " +
                                  std::to_string(answer.body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply.data(), static_cast<qint64>(reply.size()));
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<std::string, Answer> answers_;
    std::map<QTcpSocket*, std::string> buffers_;
};
