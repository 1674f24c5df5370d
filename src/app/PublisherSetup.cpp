#include "app/PublisherSetup.h"

#include "alarms/AlarmTracker.h"
#include "monitor/MonitorCore.h"
#include "store/ReadingStore.h"

std::unique_ptr<MqttPublisher> StartPublisher(MonitorCore& core, AlarmTracker& alarms, const ReadingStore* store)
{
    if (!core.settings().Mqtt.enabled())
        return nullptr;
    auto publisher = std::make_unique<MqttPublisher>(core, store ? store->path() : std::string());
    MqttPublisher* events = publisher.get();
    QObject::connect(&alarms, &AlarmTracker::recorded, events,
                     [events](qint64 timeMs, bool alarm, const QString& text) {
                         events->alarmRecorded(timeMs, alarm, text.toStdString());
                     });
    return publisher;
}
