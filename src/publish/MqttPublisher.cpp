/*
 * Stands between the monitor core and a PublishWorker, which serves as listener to the MQTT
 * client. The constructor turns the settings into a worker and starts the client; from then on
 * readings, events and alarm lists are handed to the worker. Texts about the connection travel the
 * other way: Tell stores them under a mutex from whichever thread has them, and TellWaiting
 * reports them to the core later. A null worker_ means publishing never got under way.
 */
#include "publish/MqttPublisher.h"

#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "publish/PublishAlarms.h"
#include "publish/PublishConfig.h"
#include "publish/PublishJson.h"
#include "publish/PublishMeta.h"
#include "publish/PublishedPosition.h"
#include "store/StoreSchema.h"

#include <QDateTime>
#include <QMetaObject>

StoredReading RowOf(const Reading& reading)
{
    StoredReading row;
    row.seq = reading.seq;
    // One report has one moment, so first and last time are equal.
    row.timeMs = row.lastMs = reading.timeMilliseconds;
    row.values = reading.values;
    row.status1 = reading.Status1();
    row.status2 = reading.Status2();
    return row;
}

MqttPublisher::MqttPublisher(MonitorCore& core, const std::string& storePath, QObject* parent)
    : QObject(parent), core_(core)
{
    std::vector<std::string> problems;
    const PublishConfig config = PublishConfigFor(core.settings().Mqtt, core.settingsPath().toStdString(), problems);
    for (const std::string& problem : problems)
        Tell(PublishWorker::Told::Trouble, problem);
    if (config.passwordUnreadable)
        return;
    const std::string positionPath = storePath.empty() ? std::string() : PublishedPositionPath(storePath);
    const std::optional<std::int64_t> saved = positionPath.empty() ? std::nullopt : ReadPublishedPosition(positionPath);
    // Numbers the position names were published: none of them is given
    // again, even with the store and the mark of numbers gone.
    if (saved)
        core.KeepReadingNumbersAbove(*saved);
    PublishWorker::Setup setup{.topics = config.topics,
                               .qos = config.qos,
                               .thinning = Thinning(config.every, config.onChange),
                               .brokerName = config.brokerName,
                               .storePath = storePath,
                               .publishedUpTo = PublishFrom(saved, core.NextReadingNumber() - 1),
                               .positionPath = positionPath,
                               .tell = [this](PublishWorker::Told told, const std::string& text) { Tell(told, text); }};
    alarmsTopic_ = config.topics.alarms;
    worker_ = std::make_unique<PublishWorker>(client_, std::move(setup));
    // Offered before the client starts, so the worker already holds it when the network thread
    // reports its first connection.
    worker_->offerRetained(config.topics.meta, MetaJson(config.unit));
    const std::string problem = client_.start(config.client, *worker_);
    if (!problem.empty()) {
        Tell(PublishWorker::Told::Trouble, problem);
        // Without a worker the destructor, ShowAlarms and the counters do nothing, and the core is
        // not observed, so the observer methods need no null check.
        worker_.reset();
        return;
    }
    core_.addObserver(*this);
}

MqttPublisher::~MqttPublisher()
{
    if (!worker_)
        return;
    // Observation ends first, so no new reading or event is offered while the worker finishes.
    core_.removeObserver(*this);
    worker_->finish(StopPatience);
}

void MqttPublisher::reportDecoded(const Reading& reading, bool)
{
    worker_->offerReading(RowOf(reading));
}

void MqttPublisher::eventHappened(const Event& event)
{
    worker_->offerEvent(EventJson(event));
}

void MqttPublisher::follow(const AlarmTracker& alarms)
{
    // The signal tells later changes alone, hence the direct call below for the alarms as they
    // stand now.
    connect(&alarms, &AlarmTracker::changed, this, [this, &alarms] { ShowAlarms(alarms.occurrences()); });
    ShowAlarms(alarms.occurrences());
}

void MqttPublisher::ShowAlarms(const std::deque<AlarmOccurrence>& occurrences)
{
    if (worker_)
        worker_->offerRetained(alarmsTopic_, AlarmsJson(occurrences));
}

void MqttPublisher::Tell(PublishWorker::Told told, const std::string& text)
{
    {
        const std::lock_guard lock(toldMutex_);
        toBeTold_.emplace_back(told, QString::fromStdString(text));
    }
    // Queued even on the core's own thread, so that a notice never runs
    // inside another one.
    QMetaObject::invokeMethod(this, [this] { TellWaiting(); }, Qt::QueuedConnection);
}

void MqttPublisher::TellWaiting()
{
    // Swapped out under the lock and reported after it, so a Tell during ReportProblem cannot
    // deadlock. Two Tells before the event loop runs queue two calls: the first reports both
    // texts, the second finds none.
    std::vector<std::pair<PublishWorker::Told, QString>> texts;
    {
        const std::lock_guard lock(toldMutex_);
        texts.swap(toBeTold_);
    }
    for (const auto& [told, text] : texts)
        core_.ReportProblem(
            told == PublishWorker::Told::Connected ? EventKind::PublisherConnected : EventKind::PublisherLost, text);
}
