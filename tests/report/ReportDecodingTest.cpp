/*
 * Checks how a fixed-layout report becomes captions, two status bytes, a status text and sixteen
 * lamp states. Report builds inputs in which the status characters alone vary; DecodeReportFields
 * and RawByteRecord are then compared with worked results. The last test covers HexPairToByte,
 * including characters that are not hex digits.
 */
#include "report/HexPair.h"
#include "report/ReportDecoding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const std::string Degree = "\x81\x8E";

// The fixed fields fill bytes 1 to 23, so the first pair lands in bytes 24 and 25 and the second
// in 26 and 27. Each pair is sent low digit first.
std::string Report(const std::string& status1LowHigh, const std::string& status2LowHigh)
{
    return "220" "045" "123" "0500" "0200" "035" "040" + status1LowHigh + status2LowHigh + "X\n";
}

const std::string Example = Report("0F", "FF");

TEST(ReportDecoding, TheWorkedExampleGivesEveryCaptionAndTheStatusText)
{
    const DecodedReport decoded = DecodeReportFields(Example);
    EXPECT_EQ(decoded.LEDC, "220V");
    EXPECT_EQ(decoded.LIDC, "04.5A");
    EXPECT_EQ(decoded.LIHF, "12.3A");
    // This caption comes from bytes 14 to 17, "0200", while LPOW comes from bytes 10 to 13,
    // "0500". Both get a point before their last character.
    EXPECT_EQ(decoded.LFRQ, "020.0kHz");
    EXPECT_EQ(decoded.LTH1, "035" + Degree);
    EXPECT_EQ(decoded.LTH2, "040" + Degree);
    EXPECT_EQ(decoded.LPOW, "050.0%");
    // The pair "0F" is swapped before conversion, which gives 0xF0.
    EXPECT_EQ(decoded.Status1, 0xF0);
    EXPECT_EQ(decoded.Status2, 0xFF);
    EXPECT_EQ(decoded.StatusText, "Staus:F0,FF");
    // The record lists the codes of the first nine bytes, "220045123".
    EXPECT_EQ(RawByteRecord(Example), "50,50,48,48,52,53,49,50,51");
}

TEST(ReportDecoding, TheWorkedExampleLightsReadyHeatOnAndHeatReadyOnly)
{
    const DecodedReport decoded = DecodeReportFields(Example);
    //                                  PNL1  PNL2   PNL3  PNL4  PNL5   PNL6   PNL7   PNL8
    const std::array<bool, 16> expected = {true, false, true, true, false, false, false, false,
                                           // PNL11..PNL18
                                           false, false, false, false, false, false, false, false};
    EXPECT_EQ(decoded.LampOn, expected);
}

TEST(ReportDecoding, StatusPairsMapToBytesAndLamps)
{
    // A lamp is on when its bit is 0, except PNL2, which is on when bit 1 is set. For ":3" the
    // swapped pair is 3 and 10, or 0x3A; bits 1, 3, 4 and 5 are set, so PNL2 is on and PNL4 to
    // PNL6 are off.
    const struct {
        const char* bytes24and25;
        std::uint8_t status1;
        std::array<bool, 8> lamps;  // PNL1..PNL8
    } cases[] = {
        {"00", 0x00, {true, false, true, true, true, true, true, true}},
        {"FF", 0xFF, {false, true, false, false, false, false, false, false}},
        {"10", 0x01, {false, false, true, true, true, true, true, true}},
        {"20", 0x02, {true, true, true, true, true, true, true, true}},
        {"a0", 0x00, {true, false, true, true, true, true, true, true}},
        {":3", 0x3A, {true, true, true, false, false, false, true, true}},
        {"0G", 0x00, {true, false, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes24and25);
        const DecodedReport decoded = DecodeReportFields(Report(c.bytes24and25, "00"));
        EXPECT_EQ(decoded.Status1, c.status1);
        for (int lamp = 0; lamp < 8; ++lamp)
            EXPECT_EQ(decoded.LampOn[lamp], c.lamps[lamp]) << "PNL" << lamp + 1;
    }
}

TEST(ReportDecoding, StatusByteTwoDrivesTheAlarmColumnWithLampsOnForZeroBits)
{
    const DecodedReport decoded = DecodeReportFields(Report("00", "5A"));  // 0xA5
    EXPECT_EQ(decoded.Status2, 0xA5);
    EXPECT_EQ(decoded.StatusText, "Staus:00,A5");
    // 0xA5 has bits 0, 2, 5 and 7 set, so those four lamps are off. Here bit 1 follows the same
    // rule as the others.
    const std::array<bool, 8> expected = {false, true, false, true, true, false, true, false};
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(decoded.LampOn[8 + bit], expected[bit]) << "PNL" << 11 + bit;
}

TEST(ReportDecoding, ValueFieldsAreShownVerbatimWhateverTheyHold)
{
    std::string report = Example;
    report.replace(0, 3, "  5");
    // The point goes between the third and fourth byte even when that separates two bytes that
    // belong together.
    report.replace(13, 4, "AB\x81\x8E");
    const DecodedReport decoded = DecodeReportFields(report);
    EXPECT_EQ(decoded.LEDC, "  5V");
    EXPECT_EQ(decoded.LFRQ, "AB\x81.\x8EkHz");
}

TEST(ReportDecoding, OnlyBytesOneToTwentySevenAreRead)
{
    // Without the last two bytes the report still decodes; one byte fewer cuts into the second
    // status pair and is refused.
    EXPECT_EQ(DecodeReportFields(Example.substr(0, 27)).StatusText, "Staus:F0,FF");
    EXPECT_THROW(DecodeReportFields(Example.substr(0, 26)), std::invalid_argument);
    EXPECT_THROW(RawByteRecord("12345678"), std::invalid_argument);
}

TEST(ReportDecoding, TheRawByteRecordGivesByteValuesNotCharacters)
{
    // The explicit length keeps the zero byte in the string. Bytes from 0x80 up must appear as 128
    // to 255, not as negative numbers, and "ail" lies beyond the ninth byte.
    EXPECT_EQ(RawByteRecord(std::string("\x00\xFF\n abc\x80t", 9) + "ail"), "0,255,10,32,97,98,99,128,116");
}

TEST(HexPair, CharactersMapByTheirCodesAndTheFirstGivesTheHighNibble)
{
    // In these rows codes 0x30 to 0x3F count from 0x30, and "@" to "O" count from 0x37, so "G" is
    // 16 and "O" is 24. The digits are joined with OR, not added, which is why "1O" gives 0x18 and
    // not 0x28. A text that is not two characters long gives 0.
    const struct {
        std::string pair;
        unsigned expected;
    } cases[] = {
        {"F0", 0xF0},
        {"0F", 0x0F},
        {"00", 0x00},
        {"FF", 0xFF},
        {"9A", 0x9A},
        {":?", 0xAF},                // 0x3A..0x3F count as 10..15
        {"@0", 0x90},                // "@" is 9
        {"af", 0x00},                // lowercase is no hex digit here
        {"0G", 0x10},                // 16 in the low place spills into the high nibble
        {"1O", 0x18},                // 1 << 4 | 24
        {"G0", 0x00},                // 16 << 4 is 0x100: the low eight bits are kept
        {"O0", 0x80},                // 24 << 4 is 0x180
        {"OO", 0x98},                // 0x180 | 0x18
        {std::string("\xFF\x20", 2), 0x00},
        {"F", 0x00},
        {"", 0x00},
        {"F00", 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pair);
        EXPECT_EQ(HexPairToByte(c.pair), c.expected);
    }
}

}  // namespace
