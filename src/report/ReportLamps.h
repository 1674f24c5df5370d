#pragma once
// The sixteen lamps of the monitor page: their names, which are alarms, and
// which status bit lights each. Kept apart from the alarm tracker so that
// programs without the monitor core (the exporter) name the same lamps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct LampInfo {
    const char* name;  // as the main window captions it
    bool alarm;        // a red lamp
    int statusByte;    // 1 or 2: the report's status byte holding its bit
    int bit;           // 0 (least significant) .. 7
    bool litWhenSet;   // lit while the bit is 1; else while it is 0
};

constexpr std::size_t LampCount = 16;
using LampStates = std::array<bool, LampCount>;

// PNL1..PNL8, then PNL11..PNL18: status 1 gives lamps 0..7, status 2 lamps
// 8..15, bit for bit. A lamp is lit while its bit is clear, except the alarm
// lamp (1), lit while set.
const std::array<LampInfo, LampCount>& ReportLamps();

LampStates LampsOf(std::uint8_t status1, std::uint8_t status2);

// The names of the alarm lamps lit for the pair, in table order.
std::vector<std::string_view> LitAlarmLamps(std::uint8_t status1, std::uint8_t status2);
