// The update run's HTTP GET through Qt Network: the request is waited on in
// a local event loop, so the window stays responsive meanwhile.
#pragma once

#include <QNetworkAccessManager>

#include "updaterun.h"

namespace updater {

class QtHttpClient : public HttpClient {
  public:
    // A transfer that receives nothing for this long is given up.
    static constexpr int kTransferTimeoutMs = 30000;

    // Only http and https URLs are fetched; redirects are followed. Good
    // means connected, no network error and a status below 400.
    HttpReply Get(const std::string& url, const std::string& referer) override;

  private:
    QNetworkAccessManager manager_;
};

}  // namespace updater
