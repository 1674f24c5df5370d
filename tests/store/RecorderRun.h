#pragma once
// One run of the recorder on a folder, its parts made in the program's
// order: the core, its alarm tracker, the settings, the reading store with
// the alarm state keeper, then the start; ended in reverse when destroyed.
// A second run on the same folder is the program started again.
#include "alarms/AlarmTracker.h"
#include "monitor/CoreFixture.h"
#include "store/AlarmStateKeeper.h"
#include "store/ReadingStore.h"

#include <memory>
#include <vector>

class RecorderRun {
public:
    // The history (and so the store) is `history.log` in `folder`.
    RecorderRun(const TempDir& folder, FakeWallClock& clock, FakeCounter& counter, const QByteArray& extra = {});
    ~RecorderRun();

    // A report at the clock's time, `ms` later than the run's start, with
    // exactly `lamps` lit and those values.
    void Show(std::int64_t ms, const std::vector<int>& lamps, const ReportValues& values = {});
    // The store writes what waits and the keeper the states.
    void Flush();

    std::unique_ptr<MonitorCore> core;
    std::unique_ptr<AlarmTracker> tracker;
    std::unique_ptr<ReadingStore> store;
    AlarmStateKeeper* keeper = nullptr;  // the store's
    NoticeLog log;

private:
    std::int64_t startMs_;
    std::int64_t nextSeq_ = 1;
};
