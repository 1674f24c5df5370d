#pragma once
// One connection to an MQTT broker through libmosquitto, its network loop on
// a thread of its own that also reconnects by itself. Publishing only hands
// a message to that thread; it never waits for the network.
#include <memory>
#include <string>

struct mosquitto;

class MqttClient {
public:
    // Called on the network thread.
    class Listener {
    public:
        virtual ~Listener() = default;
        // `code` is the broker's answer: 0 accepted, else refused.
        virtual void connected(int code) = 0;
        // `code` 0: asked for by disconnect(); else the connection was lost.
        virtual void disconnected(int code) = 0;
        // The message is acknowledged (QoS 1, 2) or sent (QoS 0).
        virtual void published(int messageId) = 0;
    };

    struct Options {
        std::string host;
        int port = 1883;
        int keepAlive = 30;
        std::string clientId;
        std::string user, password;
        std::string caFile, certFile, keyFile;
        std::string willTopic, willPayload;  // retained, QoS 1
        int maxInflight = 100;
    };

    MqttClient();
    ~MqttClient();  // stops the network thread
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Sets up the connection and starts the network thread, which keeps
    // trying until the broker answers. Returns the problem that prevents
    // it (a TLS file that cannot be read, ...), empty when under way.
    std::string start(const Options& options, Listener& listener);
    // Hands a message over; the message id or -1 when it was refused at
    // once (no connection).
    int publish(const std::string& topic, const std::string& payload, int qos, bool retain);
    // Disconnects cleanly and ends the network thread.
    void stop();

private:
    static void OnConnect(mosquitto*, void* self, int code);
    static void OnDisconnect(mosquitto*, void* self, int code);
    static void OnPublish(mosquitto*, void* self, int messageId);

    Listener* listener_ = nullptr;
    mosquitto* mosq_ = nullptr;
    bool looping_ = false;
};

// libmosquitto's text for an error or a refusal.
std::string MqttErrorText(int error);
std::string MqttRefusalText(int code);
