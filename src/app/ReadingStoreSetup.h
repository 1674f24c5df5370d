#pragma once
// The reading store as the program makes it: after the settings are loaded,
// before the core starts, and only with [Store] Enabled.
#include "store/ReadingStore.h"

#include <memory>

class AlarmTracker;
class MonitorCore;
class TrendFill;
class TrendRecorder;

// Null with [Store] Enabled=0.
std::unique_ptr<ReadingStore> StartReadingStore(MonitorCore& core, AlarmTracker& alarms);
// The trend's 8 hours before now read from the store in the background,
// for the time before the first live report; null without a store or a
// file yet. A failure to read is told through the core.
std::unique_ptr<TrendFill> StartTrendFill(MonitorCore& core, TrendRecorder& trend, const ReadingStore* store);
