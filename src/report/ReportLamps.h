#pragma once
// The sixteen lamps of the monitor page: their names, which are alarms, and
// which are lit for a pair of status bytes. Kept apart from the alarm
// tracker so that programs without the monitor core (the exporter) name the
// same lamps.
#include <array>
#include <cstddef>
#include <cstdint>

struct LampInfo {
    const char* name;  // as the main window captions it
    bool alarm;        // a red lamp
};

constexpr std::size_t LampCount = 16;
using LampStates = std::array<bool, LampCount>;

// PNL1..PNL8, then PNL11..PNL18.
const std::array<LampInfo, LampCount>& ReportLamps();

// Status 1 gives lamps 0..7, status 2 lamps 8..15, one bit each: a lamp is
// lit while its bit is clear, except the alarm lamp (1), lit while set.
LampStates LampsOf(std::uint8_t status1, std::uint8_t status2);
