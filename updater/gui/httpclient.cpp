/*
 * Performs one blocking GET on top of Qt's asynchronous network layer. A local event loop runs
 * while signal handlers collect the body, check headers and report progress, and two timers watch
 * the deadline and the stop request. Handlers and timers share one abort reason, the first of
 * which wins. Once the loop ends, the outcome is settled in a fixed order: the client's own abort,
 * the HTTP status, a redirect without an address, Qt's network error, then the body.
 */
#include "updater/gui/httpclient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace updater {
namespace {

bool IsWebScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

constexpr int kStopPollMs = 100;

}  // namespace

HttpReply QtHttpClient::Get(const std::string& url, const std::string& referer,
                            const DownloadOptions& options) {
    HttpReply result;
    // StrictMode makes a malformed URL invalid, where the tolerant default would try to repair it.
    const QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
    if (!qurl.isValid() || !IsWebScheme(qurl) || qurl.host().isEmpty()) {
        result.error = DownloadError::BadUrl;
        return result;
    }
    QNetworkRequest request(qurl);
    request.setRawHeader("Referer", QByteArray::fromStdString(referer));
    // The archive as it is: a ZIP archive gains nothing from a transfer
    // encoding, and a packed reply could unpack to any size before the cap
    // saw it. Set by hand, it also keeps Qt from unpacking a reply that
    // comes packed all the same; that one is refused below.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    // The caller owns the reply that get() returns. Its handlers capture locals of this call by
    // reference, so the reply must not outlive the call.
    const std::unique_ptr<QNetworkReply> reply(manager_.get(request));
    reply->setReadBufferSize(1 << 20);
    // Why the client itself ended the GET, if it did.
    DownloadError abortedFor = DownloadError::None;
    // The reason is recorded before abort(), which makes the reply emit finished and so ends the
    // loop. Later calls change nothing: a deadline that expires after a stop request still leaves
    // Stopped.
    const auto abortFor = [&](DownloadError why) {
        if (abortedFor != DownloadError::None) return;
        abortedFor = why;
        reply->abort();
    };
    std::string body;
    std::string packedAs;  // the Content-Encoding of a packed reply
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& to) {
        if (!IsWebScheme(to)) abortFor(DownloadError::InsecureRedirect);
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        if (!encoding.isEmpty() && encoding != "identity") {
            packedAs = encoding.toStdString();
            abortFor(DownloadError::Encoded);
            return;
        }
        // A reply without Content-Length passes here; the running count in the readyRead handler
        // then enforces the cap.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > options.maxBytes)
            abortFor(DownloadError::TooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Read before the status check, so that a redirect's page is drained from the bounded
        // buffer even though it is dropped.
        const QByteArray chunk = reply->readAll();
        if (status >= 300 && status < 400) return;  // a redirect's own page
        // Checked before appending, so body stays within the cap: with maxBytes 100 and 90 bytes
        // held, a chunk of 10 is taken and one of 11 aborts.
        if (static_cast<int64_t>(body.size()) + chunk.size() > options.maxBytes) {
            abortFor(DownloadError::TooLarge);
            return;
        }
        body.append(chunk.constData(), static_cast<size_t>(chunk.size()));
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&](qint64 received, qint64 total) {
                         if (options.progress) options.progress(received, total > 0 ? total : -1);
                     });

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { abortFor(DownloadError::Deadline); });
    // QTimer takes an int, so longer deadlines are cut to 2,147,483,647 ms, about 24.8 days; the
    // default 600,000 passes unchanged.
    deadline.start(static_cast<int>(std::min<int64_t>(options.deadlineMs, INT32_MAX)));
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, [&] {
        if (options.stopRequested && options.stopRequested()) abortFor(DownloadError::Stopped);
    });
    stopPoll.start(kStopPollMs);
    // A quit() sent before exec() has no effect, so entering the loop for a finished reply would
    // wait for a signal that has already gone.
    if (!reply->isFinished()) loop.exec();
    deadline.stop();
    stopPoll.stop();

    // Must come before the switch: abort() leaves OperationCanceledError on the reply, which would
    // be reported there as Timeout.
    if (abortedFor != DownloadError::None) {
        result.error = abortedFor;
        result.detail = packedAs;
        return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.reason =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    // Tested before reply->error(), because Qt also turns such statuses into errors of its own; a
    // 404 would otherwise end as Network.
    if (result.status >= 400) {
        result.error = DownloadError::HttpStatus;
        return result;
    }
    // A redirect that was not followed because it names no address.
    if (result.status >= 300 && result.status < 400 && !reply->hasRawHeader("Location")) {
        result.error = DownloadError::NoNewAddress;
        return result;
    }
    switch (reply->error()) {
        case QNetworkReply::NoError:
            break;
        case QNetworkReply::ConnectionRefusedError:
            result.error = DownloadError::ConnectionRefused;
            return result;
        case QNetworkReply::HostNotFoundError:
            result.error = DownloadError::HostNotFound;
            return result;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:  // the transfer timeout
            result.error = DownloadError::Timeout;
            return result;
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::ProtocolUnknownError:
            result.error = DownloadError::InsecureRedirect;
            return result;
        default:
            result.error = DownloadError::Network;
            result.detail = reply->errorString().toStdString();
            return result;
    }
    // Without an HTTP status the attribute is empty and toInt() gives 0, which lands here even
    // when Qt reports no error.
    if (result.status < 200) {
        result.error = DownloadError::Network;
        result.detail = "no HTTP answer";
        return result;
    }
    // Bytes still buffered when the loop ended are added under the same cap.
    if (reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        if (static_cast<int64_t>(body.size()) + rest.size() > options.maxBytes) {
            result.error = DownloadError::TooLarge;
            return result;
        }
        body.append(rest.constData(), static_cast<size_t>(rest.size()));
    }
    result.error = DownloadError::None;
    result.body = std::move(body);
    return result;
}

}  // namespace updater
