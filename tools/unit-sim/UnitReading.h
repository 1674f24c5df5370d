#pragma once

#include <cstdint>

// What the power unit measures at one moment, in the units of its report
// fields: whole volts and degrees, tenths of amperes, percent and kilohertz.
struct UnitReading {
    int dcVoltage = 0;            // V, 0..999
    int dcCurrentTenths = 0;      // 0.1 A, 0..999
    int hfCurrentTenths = 0;      // 0.1 A, 0..999
    int outputSettingTenths = 0;  // 0.1 %, 0..9999
    int frequencyTenths = 0;      // 0.1 kHz, 0..9999
    int temperature1 = 0;         // degrees Celsius, 0..999
    int temperature2 = 0;         // degrees Celsius, 0..999
    std::uint8_t status1 = 0;
    std::uint8_t status2 = 0;

    bool operator==(const UnitReading&) const = default;
};
