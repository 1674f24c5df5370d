/*
 * Turns the core's callbacks and the alarm signal into updates of the WebState. Every notice ends
 * in Refresh, which completes figures_ and copies it whole into the state; a one-second timer does
 * the same and adds a keep-alive. Readings are stored at once but streamed through streamPace_,
 * which spaces them out.
 */
#include "web/WebFeed.h"

#include "alarms/AlarmTracker.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "publish/MqttPublisher.h"
#include "publish/PublishAlarms.h"
#include "publish/PublishJson.h"
#include "store/ReadingStore.h"

#include <QTimer>

WebFeed::WebFeed(const Sources& sources, WebState& state) : sources_(sources), state_(state)
{
    connect(&sources.alarms, &AlarmTracker::changed, this, &WebFeed::ShowAlarms);
    tick_ = new QTimer(this);
    connect(tick_, &QTimer::timeout, this, [this] {
        Refresh();
        state_.keepAlive();
    });
    tick_->start(1000);
    streamPace_ = new QTimer(this);
    streamPace_->setSingleShot(true);
    connect(streamPace_, &QTimer::timeout, this, &WebFeed::StreamPendingReading);
    ShowAlarms();
    // Observing comes last, when the timers exist and the state already holds the alarms:
    // reportDecoded uses streamPace_.
    sources.core.addObserver(*this);
}

WebFeed::~WebFeed()
{
    sources_.core.removeObserver(*this);
}

void WebFeed::reportDecoded(const Reading& reading, bool)
{
    ++*figures_.reportsTotal;
    figures_.values = reading.values;
    figures_.lamps = reading.page.LampOn;
    figures_.lastReportMs = reading.timeMilliseconds;
    state_.addToTrend(reading.timeMilliseconds, reading.values);
    state_.setReading(ReadingJson(RowOf(reading)));
    readingUnstreamed_ = true;
    // A running timer means that less than 200 ms have passed since the last one streamed. Of
    // readings at 0, 50 and 120 ms the first goes at once, the third at 200, and the second is not
    // streamed.
    if (!streamPace_->isActive())
        StreamPendingReading();
    Refresh();
}

void WebFeed::StreamPendingReading()
{
    // Nothing new within the interval: the timer is left stopped, so the next reading goes out at
    // once.
    if (!readingUnstreamed_)
        return;
    readingUnstreamed_ = false;
    state_.streamReading();
    streamPace_->start(StreamedReadingsMs);
}

void WebFeed::reportRefused(int)
{
    ++*figures_.ngTotal;
    Refresh();
}

void WebFeed::eventHappened(const Event& event)
{
    state_.addEvent(event.seq, EventJson(event));
    Refresh();
}

void WebFeed::ShowAlarms()
{
    for (int alarm = 0; alarm < AlarmTracker::AlarmCount; ++alarm)
        figures_.alarms[alarm] = sources_.alarms.state(alarm);
    state_.setAlarms(AlarmsJson(sources_.alarms.occurrences()));
    Refresh();
}

void WebFeed::Refresh()
{
    figures_.portOpen = sources_.core.PortOpened();
    figures_.silent = sources_.core.Silent();
    if (sources_.store) {
        figures_.storePending = sources_.store->pendingRows();
        if (sources_.store->path() != storePath_)
            state_.setStorePath(storePath_ = sources_.store->path());
    }
    if (sources_.publisher)
        figures_.publishPending = static_cast<std::int64_t>(sources_.publisher->pending());
    state_.setFigures(figures_);
}
