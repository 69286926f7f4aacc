// The update run's HTTP GET through Qt Network: the request is waited on in
// a local event loop, so the window stays responsive meanwhile.
#pragma once

#include <QNetworkAccessManager>

#include "updater/core/updaterun.h"

namespace updater {

class QtHttpClient : public HttpClient {
  public:
    // A transfer that receives nothing for this long is given up.
    static constexpr int kTransferTimeoutMs = 30000;

    // Only http and https URLs are fetched. Redirects are followed between
    // http and https addresses, never from https to http (Qt's default
    // policy) nor to any other scheme. The reply is read as it arrives and
    // refused as soon as it (or its announced length) passes
    // options.maxBytes, so memory stays bounded; the whole GET is stopped
    // at options.deadlineMs, and within a tenth of a second of
    // options.stopRequested() turning true. The archive is asked for as it
    // is (Accept-Encoding: identity); a reply that comes packed all the
    // same is refused at its headers (DownloadError::Encoded), and a
    // redirect without a Location is DownloadError::NoNewAddress. Good
    // means connected, no network error and a status below 400.
    HttpReply Get(const std::string& url, const std::string& referer,
                  const DownloadOptions& options) override;

  private:
    QNetworkAccessManager manager_;
};

}  // namespace updater
