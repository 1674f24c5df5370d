/*
 * Makes up the readings of a unit that passes through standby, heating and alarm. Each call of
 * next() first moves the phase on, then lets load and temperatures follow it, and only then
 * derives the values, so a reading agrees with its own status bytes. Time is counted in reports,
 * not seconds. All chance is drawn from random_, so an added or moved draw changes everything
 * after it for the same start value.
 */
#include "UnitState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Status bits. A lamp is lit while its bit is 0, except the alarm lamp,
// which is lit while its bit is 1.
constexpr std::uint8_t Ready = 0x01, Alarm = 0x02, HeatOn = 0x04, HeatReady = 0x08;
constexpr std::uint8_t Interlock = 0x10, Water1 = 0x20, Water2 = 0x40, Fuse = 0x80;
constexpr std::uint8_t DcOcr = 0x01, LSelect = 0x04, FrequencyLow = 0x10, FrequencyHigh = 0x20;
constexpr std::uint8_t HfOcr = 0x40, LTouch = 0x80;

// Each cause has one bit, in one of the two status bytes; the other member is 0 and changes
// nothing.
struct AlarmCause {
    std::uint8_t bit1;
    std::uint8_t bit2;
};
constexpr std::array<AlarmCause, 9> AlarmCauses{{
    {Interlock, 0}, {Water1, 0}, {Water2, 0}, {Fuse, 0},
    {0, DcOcr}, {0, FrequencyLow}, {0, FrequencyHigh}, {0, HfOcr}, {0, LTouch},
}};

constexpr int AlarmChancePercent = 25;

} // namespace

UnitState::UnitState(std::uint64_t randomStart, int settingPercent)
    : random_(randomStart), settingTenths_(std::clamp(settingPercent, 0, 100) * 10)
{
    reportsLeftInPhase_ = random_.between(10, 30);
}

std::string_view UnitState::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Standby: return "standby";
    case Phase::Heating: return "heating";
    case Phase::Alarm: return "alarm";
    }
    return "";
}

bool UnitState::applyCommand(std::uint8_t byte)
{
    if (byte > 100)
        return false;
    // A percentage becomes tenths: 55 is stored as 550.
    settingTenths_ = byte * 10;
    return true;
}

UnitReading UnitState::next()
{
    advancePhase();
    followLoad();
    UnitReading reading;
    reading.dcVoltage = noisy(300.0 - 25.0 * load_, 2);
    // Below 1% load the noise is left out, so that an idle unit shows a steady zero current. At
    // full load the middle values are 275 V and 45.0 A.
    reading.dcCurrentTenths = noisy(450.0 * load_, load_ > 0.01 ? 3 : 0);
    reading.hfCurrentTenths = noisy(800.0 * load_, load_ > 0.01 ? 5 : 0);
    reading.outputSettingTenths = settingTenths_;
    reading.frequencyTenths = noisy(1500.0 - 120.0 * load_, 2);
    reading.temperature1 = static_cast<int>(std::lround(waterTemperature_));
    reading.temperature2 = static_cast<int>(std::lround(cabinetTemperature_));
    reading.status1 = status1();
    reading.status2 = status2();
    return reading;
}

void UnitState::advancePhase()
{
    // The report that enters a phase counts as its first, so a phase entered with 15 lasts 15
    // reports.
    if (--reportsLeftInPhase_ > 0)
        return;
    if (phase_ == Phase::Standby)
        return enterPhase(Phase::Heating);
    // The draw is made only when heating ends; an alarm always leads back to standby.
    if (phase_ == Phase::Heating && random_.chance(AlarmChancePercent))
        return enterPhase(Phase::Alarm);
    enterPhase(Phase::Standby);
}

void UnitState::enterPhase(Phase phase)
{
    phase_ = phase;
    switch (phase) {
    case Phase::Standby:
        reportsLeftInPhase_ = random_.between(15, 40);
        break;
    case Phase::Heating:
        reportsLeftInPhase_ = random_.between(30, 80);
        break;
    case Phase::Alarm: {
        reportsLeftInPhase_ = random_.between(10, 30);
        const auto cause = AlarmCauses[static_cast<std::size_t>(random_.between(0, static_cast<int>(AlarmCauses.size()) - 1))];
        alarmBit1_ = cause.bit1;
        alarmBit2_ = cause.bit2;
        break;
    }
    }
}

// Power ramps towards the setting while heating and falls away otherwise;
// an alarm cuts it at once. Temperatures lag behind the power.
void UnitState::followLoad()
{
    const double target = phase_ == Phase::Heating ? settingTenths_ / 1000.0 : 0.0;
    // Each report closes 30% of the gap: at full setting the load goes 0.3, 0.51, 0.657.
    load_ = phase_ == Phase::Alarm ? 0.0 : load_ + (target - load_) * 0.3;
    // At full load the temperatures approach 46 and 38 degrees, the cabinet more slowly.
    waterTemperature_ += (24.0 + 22.0 * load_ - waterTemperature_) * 0.03;
    cabinetTemperature_ += (29.0 + 9.0 * load_ - cabinetTemperature_) * 0.01;
}

// Standby gives 0xF4 and heating 0xF0. An alarm from Water1 clears 0x20 and sets the low four
// bits, which gives 0xDF.
std::uint8_t UnitState::status1() const
{
    constexpr std::uint8_t CausesOff = Interlock | Water1 | Water2 | Fuse;
    switch (phase_) {
    case Phase::Standby: return CausesOff | HeatOn;
    case Phase::Heating: return CausesOff;
    case Phase::Alarm: return static_cast<std::uint8_t>((CausesOff & ~alarmBit1_) | Ready | Alarm | HeatOn | HeatReady);
    }
    return 0;
}

std::uint8_t UnitState::status2() const
{
    const std::uint8_t normal = static_cast<std::uint8_t>(0xFF & ~LSelect);
    // alarmBit2_ keeps the last cause after the alarm has ended, so the phase must be checked
    // first.
    if (phase_ != Phase::Alarm)
        return normal;
    return static_cast<std::uint8_t>(normal & ~alarmBit2_);
}

// Noise is added in whole units after rounding, and the result never falls below 0.
int UnitState::noisy(double value, int spread)
{
    return std::max(0, static_cast<int>(std::lround(value)) + random_.between(-spread, spread));
}
