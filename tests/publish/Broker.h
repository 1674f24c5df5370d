#pragma once
// A real mosquitto broker for one test, on a free loopback port, with a
// configuration written into the test's folder: anonymous, or with a
// password file, or TLS with a certificate authority and a server
// certificate made by openssl here. It can be stopped and started again on
// the same port.
#include "support/ChildProcess.h"

#include <memory>
#include <string>

class Broker {
public:
    struct Options {
        std::string user{}, password{};  // set: only this user is let in
        bool tls = false;
        // Keeps sessions across a restart, so that a subscriber that must
        // not miss anything gets what came while it was away.
        bool persistence = false;
    };

    Broker(const std::string& folder, const Options& options);
    ~Broker();

    // Starts the broker and waits until it takes connections.
    bool start();
    // SIGTERM, and waits for it to end.
    void stop();

    // The plain listener; with TLS, the publisher's listener is tlsPort()
    // and this one stays plain for the test's subscriber.
    int port() const { return port_; }
    int tlsPort() const { return tlsPort_; }
    std::string caFile() const { return folder_ + "/ca.crt"; }
    std::string diagnostics() const;

private:
    void choosePorts();
    void writeConfig() const;
    bool launch();
    bool makeCertificates() const;

    std::string folder_;
    Options options_;
    bool started_ = false;
    int port_ = 0;
    int tlsPort_ = 0;
    std::unique_ptr<ChildProcess> process_;
    bool certificatesMade_ = true;
};

// A TCP port on 127.0.0.1 that nothing listens on just now.
int FreeLoopbackPort();
