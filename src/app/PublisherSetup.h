#pragma once
// The MQTT publisher as the program makes it: after the settings are loaded
// and the reading store is made, before the core starts, and only when
// [MQTT] Host is set.
#include "publish/MqttPublisher.h"

#include <memory>

class AlarmTracker;
class MonitorCore;
class ReadingStore;

// Null without [MQTT] Host. Readings the broker misses are caught up from
// `store`, if there is one; the alarms topic follows `alarms`.
std::unique_ptr<MqttPublisher> StartPublisher(MonitorCore& core, const AlarmTracker& alarms, const ReadingStore* store);
