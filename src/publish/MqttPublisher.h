#pragma once
// Publishes one unit's readings and events to an MQTT broker, without a
// window (QtCore only). A listener of the monitor core, made when [MQTT]
// Host is set: every decoded report goes to <prefix>/<unit>/reading (thinned
// as the settings say), port, silence, alarm and status changes to
// <prefix>/<unit>/event, and <prefix>/<unit>/status is "online" while
// connected and "offline" (the broker's last will, or said at a clean stop).
// Retained: <prefix>/<unit>/meta describes the unit and its lamps, and
// <prefix>/<unit>/alarms lists the alarms that are not normal.
//
// The core only hands things over to the publisher's own thread; the network
// never holds up reception. Readings the broker missed are sent later from
// the reading store, in order and with their own times. Problems (bad
// settings, refused connection, a lost and a returned connection) are told
// once each through the core.
#include "alarms/AlarmTracker.h"
#include "monitor/MonitorObserver.h"
#include "publish/MqttClient.h"
#include "publish/PublishWorker.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class MonitorCore;

class MqttPublisher : public QObject, public MonitorObserver {
public:
    // How long a clean stop waits for the broker to take what is under way.
    static constexpr std::chrono::milliseconds StopPatience{2000};

    // Reads [MQTT] of the core's settings in effect, observes the core and
    // starts connecting. `storePath` names the reading store to catch up
    // from; empty when there is none.
    MqttPublisher(MonitorCore& core, const std::string& storePath, QObject* parent = nullptr);
    ~MqttPublisher() override;  // a clean stop

    // The alarms topic follows the tracker's alarms from here on.
    void follow(const AlarmTracker& alarms);

    // Messages that wait for the broker (PublishWorker::pending()).
    std::size_t pending() const { return worker_ ? worker_->pending() : 0; }

    // For tests and the benchmark.
    std::int64_t acknowledgedSeq() const { return worker_ ? worker_->acknowledgedSeq() : 0; }
    bool allAcknowledged() const { return worker_ && worker_->allAcknowledged(); }

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void eventHappened(const Event& event) override;
    void ShowAlarms(const std::deque<AlarmOccurrence>& occurrences);

    // From any thread: told through the core on its own thread.
    void Tell(PublishWorker::Told told, const std::string& text);
    void TellWaiting();

    MonitorCore& core_;
    std::string alarmsTopic_;
    MqttClient client_;
    std::unique_ptr<PublishWorker> worker_;
    std::mutex toldMutex_;
    std::vector<std::pair<PublishWorker::Told, QString>> toBeTold_;
};

// A reading as the publisher sends it: with its own number, not folded.
StoredReading RowOf(const Reading& reading);
