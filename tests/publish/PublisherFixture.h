#pragma once
// A publisher on a real monitor core in a temporary folder, a real mosquitto
// broker for it and a real subscriber taking in everything of the unit
// "press". Readings are handed to the publisher as the core would, with
// values and times the test picks; a test that needs a reading store writes
// its rows itself into a real SQLite file.
#include "monitor/CoreFixture.h"
#include "publish/Broker.h"
#include "publish/MqttPublisher.h"
#include "publish/Subscriber.h"
#include "store/StoreReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// The report of 220 V, 4.0 A, 12.3 A, 50.0 %, 20.0 kHz, 35 and 40 degrees
// with the status bytes given, as the unit sends it.
std::string ReportWithStatus(std::uint8_t status1, std::uint8_t status2);
// The newest message on `topic`, if any.
std::optional<ReceivedMessage> LastOn(const std::vector<ReceivedMessage>& messages, const std::string& topic);

class PublisherFixture : public CoreFixture {
protected:
    static constexpr const char* ReadingTopic = "quenmark/press/reading";
    static constexpr const char* EventTopic = "quenmark/press/event";
    static constexpr const char* StatusTopic = "quenmark/press/status";

    ~PublisherFixture() override;

    // Starts the broker and a subscriber on it (false, with the reason as a
    // test failure, when either does not come up).
    bool StartBroker(const Broker::Options& options = {}, const SubscriberOptions& subscriber = {});
    // Starts the core with [MQTT] naming the broker, unit "press", and
    // `extra` keys, and a publisher on it.
    void StartPublisher(const std::string& extra = {}, const std::string& storePath = {});
    // The reading the unit sends as its `n`th report, n >= 1, numbered n:
    // values that differ from one report to the next, 10 ms apart.
    Reading NthReading(int n) const;
    void Feed(const Reading& reading);

    // A reading store at `path` with the store's tables; rows go in as given.
    void CreateStore(const std::string& path);
    void StoreRow(const StoredReading& row);

    // The seq of each reading message, in order.
    static std::vector<std::int64_t> SeqsOf(const std::vector<ReceivedMessage>& messages);
    std::vector<std::int64_t> ReceivedSeqs() const { return SeqsOf(subscriber->messages()); }
    bool WaitForReadings(std::size_t count);
    bool WaitForStatus(const std::string& status);

    std::unique_ptr<Broker> broker;
    std::unique_ptr<Subscriber> subscriber;
    std::unique_ptr<MqttPublisher> publisher;

private:
    sqlite3* store_ = nullptr;
};
