/*
 * Turns Qt's asynchronous request into a blocking call; a bad URL, a network error and a refused
 * status all return the default HttpReply, ok false and body empty.
 */
#include "httpclient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace updater {

HttpReply QtHttpClient::Get(const std::string& url, const std::string& referer) {
    const QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
    if (!qurl.isValid() ||
        (qurl.scheme() != QLatin1String("http") && qurl.scheme() != QLatin1String("https")))
        return {};
    QNetworkRequest request(qurl);
    request.setRawHeader("Referer", QByteArray::fromStdString(referer));
    request.setTransferTimeout(kTransferTimeoutMs);

    const std::unique_ptr<QNetworkReply> reply(manager_.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and exec would then never
    // return.
    if (!reply->isFinished()) loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the attribute is invalid and toInt gives 0, which the lower bound
    // rejects.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 400) return {};
    const QByteArray body = reply->readAll();
    return {true, body.toStdString()};
}

}  // namespace updater
