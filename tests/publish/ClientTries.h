#pragma once
// A listener of the MQTT client that keeps what its tries came to, for
// tests to wait on; it hands everything on to another listener if given one.
#include "publish/MqttClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class ClientTries : public MqttClient::Listener {
public:
    static constexpr std::chrono::seconds Patience{20};

    explicit ClientTries(MqttClient::Listener* next = nullptr) : next_(next) {}

    bool waitForFailures(std::size_t count);
    bool waitForConnections(int count);
    std::vector<MqttClient::TryFailure> failures() const;
    int connections() const;

private:
    void connected() override;
    void tryFailed(const MqttClient::TryFailure& failure) override;
    void disconnected(int code) override;
    void published(int messageId) override;

    MqttClient::Listener* next_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<MqttClient::TryFailure> failures_;
    int connections_ = 0;
};

// A client of `host`:`port` trying at `step` (its status topic t/status).
MqttClient::Options TryOptions(const std::string& host, int port, std::chrono::milliseconds step);
