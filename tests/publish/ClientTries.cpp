/*
 * Counts an MQTT client's connections and collects its failed tries under one mutex, waking tests
 * that wait for either. The totals only grow, so waits count from the beginning: after one
 * reconnection a test waits for 2 connections, not 1. Disconnections and publishings are just
 * passed on.
 */
#include "publish/ClientTries.h"

bool ClientTries::waitForFailures(std::size_t count)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, Patience, [&] { return failures_.size() >= count; });
}

bool ClientTries::waitForConnections(int count)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, Patience, [&] { return connections_ >= count; });
}

std::vector<MqttClient::TryFailure> ClientTries::failures() const
{
    const std::lock_guard lock(mutex_);
    return failures_;
}

int ClientTries::connections() const
{
    const std::lock_guard lock(mutex_);
    return connections_;
}

void ClientTries::connected()
{
    // Passed on before the lock is taken, so the next listener does not run under this mutex and
    // has finished before a waiting test sees the new count.
    if (next_)
        next_->connected();
    const std::lock_guard lock(mutex_);
    ++connections_;
    changed_.notify_all();
}

void ClientTries::tryFailed(const MqttClient::TryFailure& failure)
{
    if (next_)
        next_->tryFailed(failure);
    const std::lock_guard lock(mutex_);
    failures_.push_back(failure);
    changed_.notify_all();
}

void ClientTries::disconnected(int code)
{
    if (next_)
        next_->disconnected(code);
}

void ClientTries::published(int messageId)
{
    if (next_)
        next_->published(messageId);
}

MqttClient::Options TryOptions(const std::string& host, int port, std::chrono::milliseconds step)
{
    MqttClient::Options options;
    options.host = host;
    options.port = port;
    options.clientId = "tries";
    options.willTopic = "t/status";
    options.willPayload = "offline";
    options.retryStep = step;
    return options;
}
