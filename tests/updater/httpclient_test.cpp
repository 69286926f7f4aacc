// The update run's HTTP GET against servers on 127.0.0.1: what each failure
// is called, the size cap (announced or not), the overall deadline, a stop
// while a server trickles, redirects without a new address, a packed reply
// (a gzip bomb), and the redirects followed and refused (https to http
// among them, over a real TLS server with a certificate made here).
#include <gtest/gtest.h>
#include <zlib.h>

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/updater/http_test_server.h"
#include "updater/core/messages.h"
#include "updater/gui/httpclient.h"

namespace updater {
namespace {

// Runs QtHttpClient against real sockets and checks what each HttpReply says: the kind of error,
// the status and the body. A test tells its server what to answer per path, then calls Get, which
// returns once the download has ended. The servers live in the test's own thread, so they can
// answer only while Get keeps the event loop running. Progress and stop callbacks share local
// variables with the test, which is how it sees or ends a transfer midway. The defaults here, 1
// MiB and 60 seconds, are wide enough that tests about other things do not meet them.
DownloadOptions Options(int64_t maxBytes = 1 << 20, int64_t deadlineMs = 60'000) {
    DownloadOptions options;
    options.maxBytes = maxBytes;
    options.deadlineMs = deadlineMs;
    return options;
}

TEST(HttpClientTest, EachFailureHasItsName) {
    HttpTestServer server;
    server.Serve("/main/ok.zip", {200, "PK data"});
    server.Serve("/main/gone.zip", {404, ""});
    server.Serve("/main/busy.zip", {503, "later"});
    // Borrows a port from the system and gives it up again, so that nothing listens there and a
    // connection is refused. The number has to be read before close(), which forgets it.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/x";
    closed.close();
    struct Case {
        std::string url;
        DownloadError error;
        int status;
    };
    // A status of 0 goes with the failures where no HTTP answer came at all; an answer of 404 or
    // 503 keeps its code.
    const Case cases[] = {
        {server.BaseUrl() + "ok.zip", DownloadError::None, 200},
        {server.BaseUrl() + "gone.zip", DownloadError::HttpStatus, 404},
        {server.BaseUrl() + "busy.zip", DownloadError::HttpStatus, 503},
        {refused, DownloadError::ConnectionRefused, 0},
        {"http://no-such-host.invalid/x.zip", DownloadError::HostNotFound, 0},
        {"ftp://127.0.0.1/x.zip", DownloadError::BadUrl, 0},
        {"not a url", DownloadError::BadUrl, 0},
    };
    // One client serves all rows, so a failed request must not spoil the next.
    QtHttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpReply reply = client.Get(c.url, "", Options());
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.status, c.status);
        // A failed reply carries no body: the "later" sent with the 503 is not passed on.
        EXPECT_EQ(reply.body, c.error == DownloadError::None ? "PK data" : "");
    }
}

TEST(HttpClientTest, AReplyOverTheCapIsRefusedWhileItArrives) {
    HttpTestServer server;
    const std::string big(300'000, 'z');
    server.Serve("/main/announced.zip", {200, big});
    // The last argument leaves out Content-Length, so the client learns the size only by counting
    // until the connection closes.
    server.Serve("/main/unannounced.zip", {200, big, "", 0, false});
    // Exactly as long as the cap of 100,000 bytes, which is still allowed; only a longer body is
    // too large.
    server.Serve("/main/exact.zip", {200, big.substr(0, 100'000), "", 0, false});
    QtHttpClient client;
    // The highest count the progress callback has reported. It is checked right after the first
    // download, because the later ones use the same callback.
    int64_t mostReceived = 0;
    DownloadOptions options = Options(100'000);
    options.progress = [&](int64_t received, int64_t) {
        mostReceived = std::max(mostReceived, received);
    };
    EXPECT_EQ(client.Get(server.BaseUrl() + "announced.zip", "", options).error,
              DownloadError::TooLarge);
    EXPECT_LT(mostReceived, 300'000);  // refused on its announced length
    const HttpReply unannounced = client.Get(server.BaseUrl() + "unannounced.zip", "", options);
    EXPECT_EQ(unannounced.error, DownloadError::TooLarge);
    // What had arrived before the cap was passed is dropped, not returned as a shortened archive.
    EXPECT_TRUE(unannounced.body.empty());
    EXPECT_EQ(client.Get(server.BaseUrl() + "exact.zip", "", options).body.size(), 100'000u);
}

TEST(HttpClientTest, DeadlineEndsADownloadThatNeverEnds) {
    HttpTestServer server;
    // One byte every 20 ms would take 2,000 seconds for the whole body. Data keeps coming, so a
    // limit on silence alone would not end this download; the overall deadline of 300 ms has to.
    server.Serve("/main/slow.zip", {200, std::string(100'000, 'x'), "", 20});
    QtHttpClient client;
    const HttpReply reply = client.Get(server.BaseUrl() + "slow.zip", "", Options(1 << 20, 300));
    EXPECT_EQ(reply.error, DownloadError::Deadline);
}

TEST(HttpClientTest, StopEndsATricklingDownload) {
    HttpTestServer server;
    server.Serve("/main/slow.zip", {200, std::string(100'000, 'x'), "", 20});
    QtHttpClient client;
    DownloadOptions options = Options();
    int64_t received = 0;
    // The total comes from the announced Content-Length and stays the same in every call.
    options.progress = [&](int64_t bytes, int64_t total) {
        received = bytes;
        EXPECT_EQ(total, 100'000);
    };
    // Asks for the stop only after three bytes, so it falls in the middle of the body and not
    // before the connection is made.
    options.stopRequested = [&] { return received >= 3; };
    const HttpReply reply = client.Get(server.BaseUrl() + "slow.zip", "", options);
    EXPECT_EQ(reply.error, DownloadError::Stopped);
    EXPECT_LT(received, 100'000);
}

// A redirect that names no new address is called so, whatever its code.
TEST(HttpClientTest, ARedirectWithoutLocationIsNamed) {
    HttpTestServer server;
    QtHttpClient client;
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // Replaces the previous answer for the same path. With no location given, the server sends
        // no Location header.
        server.Serve("/main/moved.zip", {status, "moved"});
        const HttpReply reply = client.Get(server.BaseUrl() + "moved.zip", "", Options());
        EXPECT_EQ(reply.error, DownloadError::NoNewAddress);
        EXPECT_EQ(reply.status, status);
        // The message shows the address passed in, not the one fetched, so the expected text can
        // be fixed although the server's port changes from run to run.
        EXPECT_EQ(DownloadMessage(reply, "http://h/x.zip", Limits{}),
                  "Error\nThe server answered " + std::to_string(status) +
                      " without a new address: http://h/x.zip\nCheck the URL.");
    }
}

// A gzip stream (zlib's) of bytes zero bytes: about a thousandth of that.
std::string GzipOfZeros(size_t bytes) {
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 asks for a gzip header and trailer instead of zlib's
    // own.
    EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // One block of 1 MiB is fed in again and again, so the unpacked data is never held in memory
    // as a whole.
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (size_t done = 0; done < bytes; done += zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(std::min(zeros.size(), bytes - done));
        // The last block has to be marked so that deflate writes the end of the stream. For 2 MiB
        // the first round has 0 + 1 MiB, short of the total, and does not flush; the second
        // reaches 2 MiB and finishes.
        const int flush = done + zeros.size() >= bytes ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that more is waiting, so deflate is called again with the
        // same input until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A ZIP archive is asked for as it is; a reply packed all the same (a gzip
// bomb that unpacks to twice the size cap) is refused at its headers and
// never unpacked.
TEST(HttpClientTest, TheArchiveIsAskedForAsItIsAndAPackedReplyRefused) {
    HttpTestServer server;
    server.Serve("/main/plain.zip", {200, "PK plain"});
    // Packed, this is far below the 1 MiB cap, so a refusal cannot come from the number of bytes
    // received.
    HttpTestServer::Answer bomb(200, GzipOfZeros(2u << 20));
    // The server puts these lines into the reply head unchanged, so the CR LF is needed.
    bomb.headers = "Content-Encoding: gzip\r\n";
    server.Serve("/main/bomb.zip", bomb);
    QtHttpClient client;
    const HttpReply plain = client.Get(server.BaseUrl() + "plain.zip", "", Options());
    EXPECT_EQ(plain.body, "PK plain");
    ASSERT_EQ(server.requests.size(), 1u);
    // Left to itself, Qt asks for compressed replies and unpacks them unseen; "identity" asks for
    // the bytes as stored.
    EXPECT_EQ(server.requests[0].acceptEncoding, "identity");

    const HttpReply packed = client.Get(server.BaseUrl() + "bomb.zip", "", Options(1 << 20));
    EXPECT_EQ(packed.error, DownloadError::Encoded);
    // Names the encoding the server declared; the message below shows it in brackets.
    EXPECT_EQ(packed.detail, "gzip");
    EXPECT_TRUE(packed.body.empty());
    EXPECT_EQ(DownloadMessage(packed, "http://h/x.zip", Limits{}),
              "Error\nThe server sent the reply packed (gzip), which the updater did not ask for "
              "and does not unpack: http://h/x.zip\nCheck the URL.");
}

// A self-signed certificate for 127.0.0.1, trusted by this process's
// clients for the length of a test.
class TestCertificate {
  public:
    // Has the openssl program write a key and a certificate, loads both for the server, then adds
    // the certificate to the authorities this process's clients accept. If openssl fails or a file
    // cannot be opened, it returns early with Ok() false and the default configuration untouched.
    TestCertificate() {
        const QString key = dir_.filePath("key.pem");
        const QString cert = dir_.filePath("cert.pem");
        QProcess openssl;
        // "-nodes" leaves the key without a passphrase, so it can be read without asking. The
        // subjectAltName entry is needed because clients compare the address they connect to with
        // it.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                  "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0) return;
        QFile keyFile(key), certFile(cert);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) return;
        server_ = QSslConfiguration::defaultConfiguration();
        server_.setLocalCertificate(QSslCertificate(&certFile));
        server_.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
        // A copy of the default from before the certificate is added, so that it can be put back
        // later.
        old_ = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = old_;
        trusting.addCaCertificate(server_.localCertificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        ok_ = !server_.localCertificate().isNull() && !server_.privateKey().isNull();
    }
    ~TestCertificate() {
        if (ok_) QSslConfiguration::setDefaultConfiguration(old_);
    }
    bool Ok() const { return ok_; }
    const QSslConfiguration& ServerConfiguration() const { return server_; }

  private:
    // Deletes the folder, with the key and certificate in it, when this object goes.
    QTemporaryDir dir_;
    QSslConfiguration server_;
    QSslConfiguration old_;
    bool ok_ = false;
};

TEST(HttpClientTest, RedirectsBetweenWebAddressesOnlyAndNeverFromHttpsToHttp) {
    // Declared before the servers and so destroyed after them. It must also exist before the first
    // request, or the client would reject the secure server's certificate.
    const TestCertificate certificate;
    ASSERT_TRUE(certificate.Ok()) << "openssl could not make a certificate";
    HttpTestServer plain;
    HttpTestServer secure(certificate.ServerConfiguration());
    ASSERT_TRUE(secure.IsListening());
    plain.Serve("/main/a.zip", {200, "plain archive"});
    secure.Serve("/main/a.zip", {200, "secure archive"});
    secure.Serve("/main/to-https.zip", {302, "", secure.BaseUrl() + "a.zip"});
    // The target exists and would answer 200, so a redirect followed by mistake would show up as
    // "plain archive" in the body.
    secure.Serve("/main/to-http.zip", {302, "", plain.BaseUrl() + "a.zip"});
    plain.Serve("/main/to-https.zip", {302, "", secure.BaseUrl() + "a.zip"});
    plain.Serve("/main/to-file.zip", {302, "", "file:///etc/hostname"});
    struct Case {
        std::string url;
        DownloadError error;
        std::string body;
    };
    // Going from http to https is allowed, the reverse is not. A redirect to a file address gets
    // the same error as the step down to http. No row asks the plain server for a.zip directly, so
    // a request for it there could only come from a followed redirect.
    const Case cases[] = {
        {secure.BaseUrl() + "a.zip", DownloadError::None, "secure archive"},
        {secure.BaseUrl() + "to-https.zip", DownloadError::None, "secure archive"},
        {plain.BaseUrl() + "to-https.zip", DownloadError::None, "secure archive"},
        {secure.BaseUrl() + "to-http.zip", DownloadError::InsecureRedirect, ""},
        {plain.BaseUrl() + "to-file.zip", DownloadError::InsecureRedirect, ""},
    };
    QtHttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpReply reply = client.Get(c.url, "", Options());
        EXPECT_EQ(reply.error, c.error) << reply.detail;
        EXPECT_EQ(reply.body, c.body);
    }
    // The refused redirect never reached the plain server.
    for (const HttpTestServer::Request& request : plain.requests)
        EXPECT_NE(request.path, "/main/a.zip");
}

}  // namespace
}  // namespace updater
