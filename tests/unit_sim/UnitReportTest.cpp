/*
 * Checks the text form of a reading in both directions: building a 29-byte line, parsing it back
 * and describing it for people. One worked reading is the starting point for several tests, which
 * change a single part of it.
 */
#include "UnitReport.h"
#include "UnitState.h"

#include <gtest/gtest.h>

namespace {

const UnitReading WorkedExample{220, 45, 123, 500, 200, 35, 40, 0xF0, 0xFF};

TEST(UnitReport, BuildsTheWorkedExampleWithStatusLowNibbleFirst)
{
    EXPECT_EQ(UnitReport::build(WorkedExample), "22004512305000200035040" "0F" "FF" "\r\n");
}

TEST(UnitReport, StatusPairsCarryTheLowNibbleFirst)
{
    struct Case {
        std::uint8_t status;
        const char* pair;
    };
    for (const auto& c : {Case{0x00, "00"}, Case{0x01, "10"}, Case{0x10, "01"}, Case{0xA5, "5A"},
                          Case{0xF0, "0F"}, Case{0xFF, "FF"}}) {
        SCOPED_TRACE(c.pair);
        EXPECT_EQ(UnitReport::statusPair(c.status), c.pair);
        auto reading = WorkedExample;
        reading.status2 = c.status;
        // The values take 23 characters and the first status pair two, so the second pair starts
        // at index 25.
        EXPECT_EQ(UnitReport::build(reading).substr(25, 2), c.pair);
    }
}

TEST(UnitReport, ValuesOutsideAFieldAreClampedToItsWidth)
{
    // Each of the seven values breaks its limit: 1234 in three digits becomes 999, and a negative
    // value becomes 000.
    const UnitReading huge{1234, 5000, -3, 10000, 99999, 1000, -1, 0, 0};
    const auto line = UnitReport::build(huge);
    ASSERT_EQ(line.size(), UnitReport::Length);
    EXPECT_EQ(line.substr(0, 23), "999" "999" "000" "9999" "9999" "999" "000");
}

TEST(UnitReport, EveryReportOfTheUnitIsTwentyNineBytesWithItsOnlyLineFeedLast)
{
    UnitState unit(11, 100);
    for (int i = 0; i < 3000; ++i) {
        const auto reading = unit.next();
        const auto line = UnitReport::build(reading);
        ASSERT_EQ(line.size(), UnitReport::Length);
        ASSERT_EQ(line.find('\n'), UnitReport::Length - 1) << line;
        // An equal reading after the round trip also shows that the unit stays within the field
        // widths, since clamping would lose a value.
        ASSERT_EQ(UnitReport::parse(line), reading) << line;
    }
}

TEST(UnitReport, ParseRejectsLinesThatAreNoReport)
{
    const auto good = UnitReport::build(WorkedExample);
    struct Case {
        const char* what;
        std::string line;
    };
    // The first two cases have 28 and 30 bytes. The others keep the length of 29, so only the
    // changed characters can cause the refusal.
    const Case cases[] = {
        {"one byte short", good.substr(1)},
        {"one byte long", "0" + good},
        {"no line feed last", good.substr(0, 28) + "\r"},
        {"a letter in a value", "22A" + good.substr(3)},
        {"lower-case status", good.substr(0, 23) + "0f" + good.substr(25)},
        {"no hexadecimal digit in status", good.substr(0, 25) + "G0" + good.substr(27)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(UnitReport::parse(c.line));
    }
}

TEST(UnitReport, DescribesAReportAsTheMonitorPageShowsIt)
{
    EXPECT_EQ(UnitReport::describe(WorkedExample), "220V 04.5A 12.3A 050.0% 020.0kHz 035C 040C status F0,FF");
}

} // namespace
