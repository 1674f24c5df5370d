#pragma once
// The web part's listener of the monitor core, on the core's thread: it
// renders each reading, event and change of the alarms once, as MQTT has
// them, and hands them to the web state; the figures of /metrics follow at
// every notice and once a second. It never waits for the web server.
// Streams get every event and change of the alarms, but readings at most
// five a second: the first after a pause at once, then the newest of each
// fifth of a second, so that the last one always arrives. A browser needs
// no more, and fifty of them then cost the line little.
#include "monitor/MonitorObserver.h"
#include "web/WebState.h"

#include <QObject>

class AlarmTracker;
class MonitorCore;
class MqttPublisher;
class QTimer;
class ReadingStore;

class WebFeed : public QObject, public MonitorObserver {
public:
    static constexpr int StreamedReadingsMs = 200;

    struct Sources {
        MonitorCore& core;
        const AlarmTracker& alarms;
        ReadingStore* store = nullptr;             // none: no pending rows to tell
        const MqttPublisher* publisher = nullptr;  // none: no pending messages to tell
    };

    // Observes the core and follows the alarms from here on.
    WebFeed(const Sources& sources, WebState& state);
    ~WebFeed() override;

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void reportRefused(int ngCount) override;
    void eventHappened(const Event& event) override;
    void ShowAlarms();
    void StreamPendingReading();
    // The figures that are read, not told: the port, the silence, the queues.
    void Refresh();

    Sources sources_;
    WebState& state_;
    WebFigures figures_;
    std::string storePath_;
    QTimer* tick_ = nullptr;
    QTimer* streamPace_ = nullptr;
    bool readingUnstreamed_ = false;
};
