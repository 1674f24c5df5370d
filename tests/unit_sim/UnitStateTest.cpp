/*
 * Drives a simulated unit through its reports and checks that commands, lamps and measured values
 * agree. A UnitState is built from a random seed and a start setting in percent; applyCommand
 * changes that setting, next produces the following reading, and UnitReport turns a reading into
 * its text form. Settings are compared in tenths of a percent, so 30 percent reads as 300. Fixed
 * seeds make the long run repeatable.
 */
#include "UnitReport.h"
#include "UnitState.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>

namespace {

// The low four bits of status1. An alarm needs all four set, 0x0F; standby's 0xF4 has just
// HeatOnOff set, and heating's 0xF0 has none.
constexpr std::uint8_t ReadyOff = 0x01, AlarmOn = 0x02, HeatOnOff = 0x04, HeatReadyOff = 0x08;

TEST(UnitState, ASendConsoleByteFrom0To100BecomesTheOutputSetting)
{
    struct Case {
        std::uint8_t byte;
        int tenths;
        const char* field;
    };
    for (const auto& c : {Case{0, 0, "0000"}, Case{10, 100, "0100"}, Case{50, 500, "0500"}, Case{100, 1000, "1000"}}) {
        SCOPED_TRACE(c.field);
        UnitState unit(1, 30);
        EXPECT_TRUE(unit.applyCommand(c.byte));
        const auto reading = unit.next();
        EXPECT_EQ(reading.outputSettingTenths, c.tenths);
        // The setting is four zero-padded digits at offset 9 of the report: byte 50 becomes 500
        // tenths, written 0500.
        EXPECT_EQ(UnitReport::build(reading).substr(9, 4), c.field);
    }
}

TEST(UnitState, BytesAbove100AreIgnored)
{
    UnitState unit(1, 30);
    for (int byte : {101, 128, 255}) {
        SCOPED_TRACE(byte);
        EXPECT_FALSE(unit.applyCommand(static_cast<std::uint8_t>(byte)));
        EXPECT_EQ(unit.next().outputSettingTenths, 300);
    }
}

TEST(UnitState, TheSameRandomStartGivesTheSameReports)
{
    UnitState first(42, 50), second(42, 50), other(43, 50);
    bool differs = false;
    for (int i = 0; i < 500; ++i) {
        const auto reading = first.next();
        ASSERT_EQ(reading, second.next());
        // Once a difference is found, the short circuit stops drawing from other, which no longer
        // matters.
        differs = differs || reading != other.next();
    }
    EXPECT_TRUE(differs);
}

// Over a long run the unit stands by, heats and raises alarms, and its lamps
// and values agree with what it does.
TEST(UnitState, PassesThroughStandbyHeatingAndAlarmsWithMatchingStatus)
{
    UnitState unit(5, 80);
    std::map<UnitState::Phase, int> seen;
    std::set<int> voltages, waterTemperatures;
    int heatingWithCurrent = 0;
    for (int i = 0; i < 20000; ++i) {
        const auto r = unit.next();
        // phase() is read after next(), so it belongs to the reading just taken.
        ++seen[unit.phase()];
        voltages.insert(r.dcVoltage);
        waterTemperatures.insert(r.temperature1);
        switch (unit.phase()) {
        case UnitState::Phase::Standby:
            ASSERT_EQ(r.status1, 0xF4);
            ASSERT_EQ(r.status2, 0xFB);
            break;
        case UnitState::Phase::Heating:
            ASSERT_EQ(r.status1, 0xF0);
            ASSERT_EQ(r.status2, 0xFB);
            heatingWithCurrent += r.dcCurrentTenths > 300 && r.hfCurrentTenths > 500;
            break;
        case UnitState::Phase::Alarm: {
            const std::uint8_t stopped = ReadyOff | AlarmOn | HeatOnOff | HeatReadyOff;
            ASSERT_EQ(r.status1 & 0x0F, stopped);
            ASSERT_EQ(r.dcCurrentTenths, 0);
            // Exactly one cause lamp is lit, in either status byte.
            const int causes1 = std::popcount<unsigned>(~r.status1 & 0xF0);
            // A cause lamp is lit when its bit is 0, hence the inversion: status1 0xEF gives 0x10,
            // one lamp. Bit 0x04 of status2 is left out because it is 0 in standby too.
            const int causes2 = std::popcount<unsigned>(~r.status2 & 0xFB);
            ASSERT_EQ(causes1 + causes2, 1) << UnitReport::describe(r);
            break;
        }
        }
    }
    EXPECT_GT(seen[UnitState::Phase::Standby], 0);
    EXPECT_GT(seen[UnitState::Phase::Heating], 0);
    EXPECT_GT(seen[UnitState::Phase::Alarm], 0);
    EXPECT_GT(heatingWithCurrent, 0);
    EXPECT_GT(voltages.size(), 3u);
    EXPECT_GT(waterTemperatures.size(), 3u);
}

TEST(UnitState, TheStartSettingIsKeptWithinZeroToHundredPercent)
{
    EXPECT_EQ(UnitState(1, 50).settingTenths(), 500);
    EXPECT_EQ(UnitState(1, 150).settingTenths(), 1000);
    EXPECT_EQ(UnitState(1, -5).settingTenths(), 0);
}

} // namespace
