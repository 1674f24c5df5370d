#pragma once
// A real MQTT subscriber (libmosquitto) taking in everything under a topic
// filter, for tests to look at what a broker delivered.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

struct ReceivedMessage {
    std::string topic, payload;
    bool retained = false;
    int qos = 0;  // as delivered: the lower of the sender's and the subscription's
};

struct SubscriberOptions {
    // A session the broker keeps (client id `id`), so that messages sent
    // while the subscriber is away come later.
    std::string id{};
    bool persistent = false;
    std::string user{}, password{};
};

class Subscriber {
public:
    static constexpr std::chrono::seconds Patience{20};

    Subscriber(int port, const std::string& filter, const SubscriberOptions& options = {});
    ~Subscriber();

    // Waits until the subscription stands.
    bool subscribed();
    // Waits until `done` holds for the messages so far (a safety-net limit).
    bool waitFor(const std::function<bool(const std::vector<ReceivedMessage>&)>& done,
                 std::chrono::steady_clock::duration limit = Patience);
    std::vector<ReceivedMessage> messages() const;
    // The payloads on one topic, in arrival order.
    std::vector<std::string> payloadsOn(const std::string& topic) const;

private:
    static void OnConnect(mosquitto*, void* self, int code);
    static void OnSubscribe(mosquitto*, void* self, int, int, const int*);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* message);

    std::string filter_;
    mosquitto* mosq_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedMessage> messages_;
    bool subscribed_ = false;
};
