#pragma once
// An alarm tracker on a real monitor core in a temporary folder. Readings go
// to the tracker as the core hands them over, at times the test picks; the
// records are read back from the history file.
#include "alarms/AlarmTracker.h"
#include "monitor/CoreFixture.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The index of the lamp captioned `name`.
int LampNamed(std::string_view name);

// A report of the worked example with other status bytes.
std::string ReportWithStatus(std::uint8_t status1, std::uint8_t status2);

class TrackerFixture : public CoreFixture {
protected:
    // Starts the core with `extra` settings and puts a tracker on it.
    AlarmTracker& Track(const QByteArray& extra = {});
    // A report `ms` after the start with exactly `lamps` lit.
    void Show(std::int64_t ms, const std::vector<int>& lamps);
    // The same for notices without a report.
    MonitorObserver& Listener() { return *tracker; }
    std::int64_t StartMs() const { return clock.now.toMSecsSinceEpoch(); }
    // Alarm and status records written since the last call.
    QStringList NewRecords();
    // The tracker's events since the last call, recorded or not: "alarm <text>"
    // or "status <text>", after the milliseconds since `fromMs` if given.
    QStringList NewAlarmEvents(std::optional<std::int64_t> fromMs = {});

    std::unique_ptr<AlarmTracker> tracker;
    int changes = 0;  // changed() signals

private:
    int recordsSeen_ = 0;
    std::size_t eventsSeen_ = 0;
};
