#pragma once
// The reading store as the program makes it: after the settings are loaded,
// before the core starts, and only with [Store] Enabled.
#include "store/ReadingStore.h"

#include <memory>

class AlarmTracker;
class MonitorCore;
class TrendRecorder;

// Null with [Store] Enabled=0. A trend, if given, is filled from what the
// store holds of the last 8 hours.
std::unique_ptr<ReadingStore> StartReadingStore(MonitorCore& core, AlarmTracker& alarms,
                                                TrendRecorder* trend = nullptr);
