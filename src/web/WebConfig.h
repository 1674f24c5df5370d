#pragma once
// What the web part does, worked out from [Web] of the settings file. Safe
// by default: any address but loopback needs a user and a password file
// (basic authentication) and a certificate and key (TLS); without them the
// part does not start, and the reason says which key is missing. The
// password is read from its file here and never told.
#include "settings/Settings.h"

#include <sys/socket.h>

#include <string>
#include <variant>

struct WebConfig {
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    bool loopback = true;
    std::string listen;              // as written, for the messages
    std::string user, password;      // no user: no authentication
    std::string certificate, key;    // PEM text; empty: plain HTTP
    bool tls() const { return !certificate.empty(); }
};

// The configuration, or the text that says why the web part must not start.
std::variant<WebConfig, std::string> WebConfigFor(const WebSettings& settings);
