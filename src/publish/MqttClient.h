#pragma once
// One connection to an MQTT broker through libmosquitto, on a network thread
// of our own: it connects, serves the connection and, however a try ends
// (refused, no route, a name not resolved, a TLS handshake or a login
// refused, a connection lost), tries again at the RetryPace. libmosquitto's
// own loop gives up for good on some of these and spins on others.
// Publishing only hands a message to that thread; it never waits for the
// network.
#include "publish/RetryPace.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

class MqttClient {
public:
    // Why a try did not end in an accepted connection.
    struct TryFailure {
        enum class Kind { Unreachable, TlsRefused, Refused };
        Kind kind = Kind::Unreachable;
        std::string reason;  // the system's, OpenSSL's or the broker's words
        std::chrono::milliseconds nextTry{};
    };

    // Called on the network thread.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The broker accepted the connection.
        virtual void connected() = 0;
        virtual void tryFailed(const TryFailure& failure) = 0;
        // `code` 0: asked for by stop(); else the connection was lost.
        virtual void disconnected(int code) = 0;
        // The message is acknowledged (QoS 1, 2) or sent (QoS 0).
        virtual void published(int messageId) = 0;
        // A message on a topic of Options::subscriptions.
        virtual void arrived(const std::string& topic, const std::string& payload, bool retained)
        {
            (void)topic, (void)payload, (void)retained;
        }
    };

    struct Options {
        std::string host;
        int port = 1883;
        int keepAlive = 30;
        std::string clientId;
        std::string user, password;
        std::string caFile, certFile, keyFile;
        std::string willTopic, willPayload;  // retained, QoS 1; no topic: no will
        // Topic filters subscribed to (QoS 1) at every accepted connection.
        std::vector<std::string> subscriptions;
        int maxInflight = 100;
        // The unit of the waits between tries; tests shorten it.
        std::chrono::milliseconds retryStep{1000};
    };

    MqttClient();
    ~MqttClient();  // stops the network thread
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Sets up the connection and starts the network thread, which keeps
    // trying until the broker accepts. Returns the problem that prevents
    // it (a TLS file that cannot be read, ...), empty when under way.
    std::string start(const Options& options, Listener& listener);
    // Hands a message over; the message id or -1 when it was refused at
    // once (no connection).
    int publish(const std::string& topic, const std::string& payload, int qos, bool retain);
    // Disconnects cleanly and ends the network thread.
    void stop();

private:
    struct TryEnd {
        RetryPace::Outcome outcome;
        TryFailure failure;
    };

    std::string Configure(const Options& options);
    void Run(int firstTry, int firstError);
    // Serves the try begun with `begun` (libmosquitto's answer, with errno
    // as it left it) until it ends: the connection is lost, or it never
    // came about.
    TryEnd Serve(int begun, int beginError);
    // A try that came to libmosquitto's `error`, with errno `systemError`.
    TryEnd Failed(int error, int systemError);
    // A handshake whose socket has failed or been closed: libmosquitto takes
    // the failing call for "try again" and would spin on it.
    std::string HandshakeSocketProblem() const;
    bool Stopping();
    // False when stop() came first.
    bool WaitUnlessStopped(std::chrono::milliseconds wait);

    static void OnConnect(mosquitto*, void* self, int code);
    static void OnDisconnect(mosquitto*, void* self, int code);
    static void OnPublish(mosquitto*, void* self, int messageId);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* message);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    Listener* listener_ = nullptr;
    mosquitto* mosq_ = nullptr;
    std::chrono::milliseconds retryStep_{1000};
    std::vector<std::string> subscriptions_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;

    // The current try's, on the network thread (and in libmosquitto's
    // logging, under its own lock).
    bool accepted_ = false;
    int refusal_ = 0;       // the broker's answer when it refused
    std::string tlsError_;  // the last OpenSSL complaint libmosquitto logged
};

// libmosquitto's text for an error or a refusal.
std::string MqttErrorText(int error);
std::string MqttRefusalText(int code);
