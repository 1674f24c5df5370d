#include "app/PublisherSetup.h"

#include "monitor/MonitorCore.h"
#include "store/ReadingStore.h"

std::unique_ptr<MqttPublisher> StartPublisher(MonitorCore& core, const ReadingStore* store)
{
    if (!core.settings().Mqtt.enabled())
        return nullptr;
    return std::make_unique<MqttPublisher>(core, store ? store->path() : std::string());
}
