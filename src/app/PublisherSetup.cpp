/*
 * Makes the MQTT publisher from the core's settings and has it follow the alarms.
 */
#include "app/PublisherSetup.h"

#include "alarms/AlarmTracker.h"
#include "monitor/MonitorCore.h"
#include "store/ReadingStore.h"

std::unique_ptr<MqttPublisher> StartPublisher(MonitorCore& core, const AlarmTracker& alarms, const ReadingStore* store)
{
    if (!core.settings().Mqtt.enabled())
        return nullptr;
    // Without a store the path handed over is empty.
    auto publisher = std::make_unique<MqttPublisher>(core, store ? store->path() : std::string());
    publisher->follow(alarms);
    return publisher;
}
