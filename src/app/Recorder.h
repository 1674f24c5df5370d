#pragma once
// The recording parts, made in one fixed order for the window and the
// headless program alike and stopped in reverse: the core, the alarm
// tracker, the console (headless only), then, once the settings are loaded,
// the reading store, the MQTT publisher and the web part. The order is that of the
// members below. Views (the window, the dashboard, the trend) attach to the
// core as listeners; a new listener needs no change here or in another one.
#include "alarms/AlarmTracker.h"
#include "headless/HeadlessConsole.h"
#include "monitor/MonitorCore.h"
#include "publish/MqttPublisher.h"
#include "store/ReadingStore.h"
#include "web/WebPart.h"

#include <QString>
#include <cstdio>
#include <memory>
#include <optional>

class PerformanceCounter;
class TrendFill;
class TrendRecorder;
class WallClock;

class Recorder {
public:
    struct Parts {
        WallClock& clock;
        PerformanceCounter& counter;
        QString settingsPath;
        std::FILE* console = nullptr;  // where the headless console speaks; none with a window
    };

    explicit Recorder(const Parts& parts);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // After the settings are loaded, before the start: the store, the
    // publisher and the web part, as the settings ask. A trend, if given,
    // is filled from the store in the background, so that the start never
    // waits for it; it must outlive the recorder.
    void startRecording(TrendRecorder* trend = nullptr);

    MonitorCore& core() { return core_; }
    AlarmTracker& alarms() { return alarms_; }
    HeadlessConsole* console() { return console_ ? &*console_ : nullptr; }
    const ReadingStore* store() const { return store_.get(); }
    const WebPart* web() const { return web_.get(); }

private:
    MonitorCore core_;
    // Follows every report from the first one on, whatever a window shows.
    AlarmTracker alarms_;
    std::optional<HeadlessConsole> console_;
    std::unique_ptr<ReadingStore> store_;
    // Goes first at the end, saying "offline".
    std::unique_ptr<MqttPublisher> publisher_;
    std::unique_ptr<WebPart> web_;
    // Stopped before anything it tells goes.
    std::unique_ptr<TrendFill> trendFill_;
};
