#pragma once
// The plant overview's one road in: a subscription to every unit's topics
// on the broker, kept up whatever the broker does (the MQTT client tries
// again at its own pace and subscribes again at every connection). The
// units' picture is taken in on the client's thread and read from any
// other; what happens to the connection is told once per change.
#include "plant/PlantUnits.h"
#include "publish/MqttClient.h"

#include <functional>
#include <mutex>
#include <string>

class PlantFeed : private MqttClient::Listener {
public:
    using Tell = std::function<void(const std::string&)>;

    PlantFeed(const std::string& prefix, std::string brokerName, Tell tell);
    ~PlantFeed() override;

    // Subscribes to `prefix`'s units with `options` (their subscriptions
    // and will are set here); the problem that prevents it, empty when
    // under way.
    std::string start(MqttClient::Options options);

    std::vector<PlantUnit> worstFirst() const;
    // Counts the messages taken in: a reader sees whether anything changed.
    std::uint64_t generation() const;

private:
    void connected() override;
    void tryFailed(const MqttClient::TryFailure& failure) override;
    void disconnected(int code) override;
    void published(int) override {}
    void arrived(const std::string& topic, const std::string& payload, bool retained) override;
    void TellOnce(const std::string& text);

    std::string brokerName_;
    Tell tell_;
    mutable std::mutex mutex_;
    PlantUnits units_;
    std::uint64_t generation_ = 0;
    std::string told_;  // the last text told, so that a repeated trouble is told once
    MqttClient client_;  // last: stopped first, while the rest still stands
};
