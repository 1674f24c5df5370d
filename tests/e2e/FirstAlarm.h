#pragma once
// The simulated unit's way to its first alarm, worked out from its own state
// machine: which random start gets there soonest, and the lamp records the
// program must leave on the way.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The reports it takes to get through the first alarm and back to standby,
// and the records of the lamps' changes on the way (every lamp dark before
// the first).
struct AlarmRun {
    long long reports = 0;
    std::vector<std::string> records;
};

std::optional<AlarmRun> FirstAlarm(std::uint64_t randomStart, int settingPercent, long long limit);

// The random start among the first few whose alarm comes soonest, so that a
// run stays short.
std::pair<std::uint64_t, AlarmRun> QuickestAlarm(int settingPercent);
