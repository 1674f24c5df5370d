#pragma once
// The recorder's read-only web part, made when [Web] Listen is set: the
// unit's live page, its JSON, its live stream and Prometheus /metrics, on
// an HTTP server of its own (HttpServer.h). When the settings do not make a
// safe server (another address than loopback without a password and TLS) or
// the address cannot be used, it does not start and says why through the
// core (a record, the status bar or standard error); recording goes on.
#include "web/HttpServer.h"
#include "web/WebFeed.h"
#include "web/WebState.h"

#include <memory>

class WebPart {
public:
    // Null without [Web] Listen, or when it cannot start (then told).
    static std::unique_ptr<WebPart> Start(const WebFeed::Sources& sources);

    int port() const { return server_->port(); }

private:
    WebPart() = default;

    WebState state_;
    std::unique_ptr<HttpServer> server_;
    // Goes first at the end: nothing new reaches the state while the
    // server stops.
    std::unique_ptr<WebFeed> feed_;
};
