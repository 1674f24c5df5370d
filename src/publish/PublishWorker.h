#pragma once
// The publisher's own thread. The core hands readings and events over
// without waiting; this thread hands them to the MQTT client in order while
// the broker is there, never more than MaxInflight unacknowledged at once.
// Readings the broker could not take (it was away, or the hand-over queue
// overflowed) are read back from the reading store and sent in order, with
// their own times, before live ones again; without a store they are lost,
// and that is told once. Retained messages (the unit's description, its
// alarms) go out with each connection and whenever they change; only the
// newest of each is sent.
#include "publish/MqttClient.h"
#include "publish/Thinning.h"
#include "store/StoreReader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

struct PublishTopics {
    std::string reading, event, status, alarms, meta;
};

class PublishWorker : public MqttClient::Listener {
public:
    static constexpr int MaxInflight = 200;
    static constexpr std::size_t MaxWaitingEvents = 1000;

    // What is told: the broker reached again after a trouble, or a trouble.
    enum class Told { Connected, Trouble };

    struct Setup {
        PublishTopics topics;
        int qos = 1;
        Thinning thinning{1, false};
        std::string brokerName;  // host:port, for the messages
        std::string storePath;   // empty: no store to catch up from
        // Readings numbered up to this went out before.
        std::int64_t publishedUpTo = 0;
        // Where the position is kept (PublishedPosition.h); empty: nowhere.
        std::string positionPath;
        // Live readings waiting beyond this: the oldest go (the store has them).
        std::size_t maxWaitingReadings = 1000;
        // A broker not reached (nor refusing) within this at start is told.
        std::chrono::milliseconds connectPatience{10000};
        // Something to tell the operator; called on any thread.
        std::function<void(Told, const std::string&)> tell;
    };

    // Starts the thread; the client is started by the caller afterwards.
    PublishWorker(MqttClient& client, Setup setup);
    ~PublishWorker() override;  // finishes, if not done

    // From the core's thread; they never wait for the network.
    void offerReading(const StoredReading& reading);
    void offerEvent(std::string json);
    // The newest retained message for `topic`; one equal to the last
    // offered is not sent again.
    void offerRetained(const std::string& topic, std::string payload);

    // Sends what waits and is live, "offline" on the status topic, and waits
    // up to `limit` for the broker to acknowledge it all; then disconnects.
    void finish(std::chrono::milliseconds limit);

    // The number of the newest reading the broker acknowledged.
    std::int64_t acknowledgedSeq() const;
    // Readings and events waiting for the broker or for its acknowledgement.
    std::size_t pending() const;
    // Everything handed over has been acknowledged.
    bool allAcknowledged() const;

private:
    void connected() override;
    void tryFailed(const MqttClient::TryFailure& failure) override;
    void disconnected(int code) override;
    void published(int messageId) override;

    void Run();
    bool CanSend() const;
    void WaitForBroker(std::unique_lock<std::mutex>& lock);
    void SendWaitingEvent(std::unique_lock<std::mutex>& lock);
    bool RetainedDue() const;
    void SendRetained(std::unique_lock<std::mutex>& lock);
    void SendLive(std::unique_lock<std::mutex>& lock);
    void CatchUpStep(std::unique_lock<std::mutex>& lock);
    void DropLiveSent();
    void EndCatchUp();
    bool SendReading(const StoredReading& reading);
    bool OpenStore();
    // Publishes and follows the message until the broker has it; `seq`
    // is the reading's last number, or -1 for other messages.
    bool HandOver(const std::string& topic, const std::string& payload, int qos, bool retain, std::int64_t seq);
    void TellOnce(bool& told, const std::string& text);
    // Keeps the position at most every SaveInterval, or now.
    void SavePosition(std::unique_lock<std::mutex>& lock, bool now);
    std::int64_t SafePosition() const;

    MqttClient& client_;
    Setup setup_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable acknowledged_;
    std::deque<StoredReading> live_;
    std::deque<std::string> events_;
    struct RetainedMessage {
        std::string payload;
        bool due = false;  // not handed over since it changed or the connection came
    };
    std::map<std::string, RetainedMessage> retained_;  // by topic
    bool connected_ = false;
    bool idle_ = false;  // waiting for something to send
    bool everConnected_ = false;
    bool finishing_ = false;
    bool catchingUp_ = false;
    int inflight_ = 0;
    struct Inflight {
        std::int64_t seq;  // the reading's last number, -1 for other messages
        int qos;
    };
    std::unordered_map<int, Inflight> inflightMessages_;
    std::set<int> acknowledgedEarly_;  // before publish() had returned their id
    std::int64_t acknowledgedSeq_ = 0;
    // Said once until the matching good news; a refusal once for each
    // reason.
    std::string refusalTold_;
    std::string lastUnreachable_;  // why the last try found no broker
    bool lossTold_ = false, lostReadingsTold_ = false, storeProblemTold_ = false;
    bool eventsDroppedTold_ = false, unreachableTold_ = false, positionProblemTold_ = false;
    const std::chrono::steady_clock::time_point started_;

    // The thread's own (and finish()'s, once it has ended).
    std::int64_t sentSeq_ = 0;
    std::int64_t savedSeq_ = -1;
    std::chrono::steady_clock::time_point savedAt_{};
    std::optional<StoreReader> store_;
    // Since when the store has had no row the catch-up needs.
    std::optional<std::chrono::steady_clock::time_point> nothingStoredSince_;
    std::thread thread_;
};
