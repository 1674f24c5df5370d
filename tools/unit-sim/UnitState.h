#pragma once

#include "PseudoRandom.h"
#include "UnitReading.h"

#include <cstdint>
#include <string_view>

// The simulated power unit: it stands by, heats at its output setting and
// now and then stops with an alarm, and its measured values follow what it
// does with a little noise. Each call of next() is one report later.
class UnitState {
public:
    enum class Phase { Standby, Heating, Alarm };

    UnitState(std::uint64_t randomStart, int settingPercent);

    UnitReading next();
    // A byte 0..100 from the send console becomes the output setting in
    // percent; any other byte is ignored and false is returned.
    bool applyCommand(std::uint8_t byte);

    int settingTenths() const { return settingTenths_; }
    Phase phase() const { return phase_; }
    static std::string_view phaseName(Phase phase);

private:
    void advancePhase();
    void enterPhase(Phase phase);
    void followLoad();
    std::uint8_t status1() const;
    std::uint8_t status2() const;
    int noisy(double value, int spread);

    PseudoRandom random_;
    int settingTenths_;
    Phase phase_ = Phase::Standby;
    int reportsLeftInPhase_;
    std::uint8_t alarmBit1_ = 0;  // the lamp of status byte 1 or 2 that shows
    std::uint8_t alarmBit2_ = 0;  // the cause of the current alarm
    double load_ = 0.0;           // delivered power, 0..1 of full output
    double waterTemperature_ = 24.0;
    double cabinetTemperature_ = 29.0;
};
