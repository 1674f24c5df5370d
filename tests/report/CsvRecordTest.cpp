/*
 * Checks the text CsvRecord makes from a report: seven bytes scaled against 255 and rounded to one
 * decimal, then two bytes in hex. Helpers build reports and cut single fields out of the result,
 * so that scaling, rounding and offsets can be tested on one field. CsvRecordMaker, which keeps
 * its scales between calls, is then compared with CsvRecord, so its tests rest on the earlier
 * ones.
 */
#include "report/CsvRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Counts of ten-thousandths.
constexpr std::int64_t Fixed(double value)
{
    // The cast drops the fraction, so half a unit is added away from zero first: -0.05 becomes
    // -500.5 and then -500.
    return static_cast<std::int64_t>(value * 10000 + (value < 0 ? -0.5 : 0.5));
}

std::string Bytes(std::initializer_list<unsigned char> values)
{
    std::string bytes;
    for (unsigned char value : values)
        bytes.push_back(static_cast<char>(value));
    // Fills up to 29 with the character '0', not with zero bytes. More than 29 values would make
    // the subtraction wrap round.
    return bytes + std::string(29 - bytes.size(), '0');
}

// The first field of the record.
std::string Field1(unsigned char byte, std::int64_t scale)
{
    CsvScales scales;
    scales.Scale[0] = scale;
    const std::string record = CsvRecord(Bytes({byte, 0, 0, 0, 0, 0, 0, 0, 0}), scales);
    return record.substr(0, record.find(','));
}

// The fifth field: a byte scaled and an offset added.
std::string Field5(unsigned char byte, std::int64_t scale, std::int64_t offset)
{
    CsvScales scales;
    scales.Scale[4] = scale;
    scales.Offset5 = offset;
    const std::string record = CsvRecord(Bytes({0, 0, 0, 0, byte, 0, 0, 0, 0}), scales);
    std::size_t start = 0;
    // Each turn steps past one comma. In "0.0,0.0,0.0,0.0,5.0," the start ends at 16 and the next
    // comma is at 19, so three characters are taken. This needs a decimal separator other than a
    // comma.
    for (int comma = 0; comma < 4; ++comma)
        start = record.find(',', start) + 1;
    return record.substr(start, record.find(',', start) - start);
}

TEST(CsvRecord, WithEveryScaleAtZeroTheValuesReadZeroAndBytesEightAndNineAreHex)
{
    // The pieces join into 29 characters, so bytes eight and nine are the '2' and '3' of "123", 32
    // and 33 in hex.
    const std::string report = std::string("220" "045" "123" "0500" "0200" "035" "040" "0F" "FF" "X") + '\n';
    EXPECT_EQ(CsvRecord(report, {}), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33");
}

TEST(CsvRecord, HexBytesKeepTheirLeadingZero)
{
    EXPECT_EQ(CsvRecord(Bytes({0, 0, 0, 0, 0, 0, 0, 0x0A, 0x09}), {}), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,0A,09");
    EXPECT_EQ(CsvRecord(Bytes({0, 0, 0, 0, 0, 0, 0, 0xFF, 0xC0}), {}), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,FF,C0");
}

TEST(CsvRecord, AByteIsScaledAgainst255)
{
    // Scales are in ten-thousandths: 128 * 1000000 / 255 is about 501961, or 50.2. The rows near
    // 500, which is 0.05, pin the rounding: 500 gives 0.1 and 499 gives 0.0.
    const struct {
        unsigned char byte;
        std::int64_t scale;
        const char* expected;
    } cases[] = {
        {255, Fixed(100.0), "100.0"},
        {128, Fixed(100.0), "50.2"},  // 50.19607...
        {0, Fixed(100.0), "0.0"},
        {1, Fixed(100.0), "0.4"},     // 0.39215...
        {255, Fixed(-100.0), "-100.0"},
        {128, Fixed(-100.0), "-50.2"},
        {200, Fixed(3.3), "2.6"},     // 2.58823...
        {51, Fixed(0.25), "0.1"},     // 0.05 exactly: a half goes away from zero
        {51, Fixed(-0.25), "-0.1"},
        {1, Fixed(12.75), "0.1"},     // 0.05 through an inexact division
        {1, Fixed(-12.75), "-0.1"},
        {255, Fixed(0.04), "0.0"},
        {255, Fixed(-0.04), "0.0"},   // rounds to zero: no sign on a zero
        {255, Fixed(-0.0499), "0.0"},
        {255, Fixed(0.15), "0.2"},
        {255, Fixed(-0.25), "-0.3"},
        {255, Fixed(1234567.8), "1234567.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.byte) + " of " + std::to_string(c.scale));
        EXPECT_EQ(Field1(c.byte, c.scale), c.expected);
    }
}

TEST(CsvRecord, OffsetsAreAddedToValuesFiveAndSixOnly)
{
    EXPECT_EQ(Field5(0, Fixed(10.0), Fixed(-5.0)), "-5.0");
    EXPECT_EQ(Field5(255, Fixed(10.0), Fixed(-5.0)), "5.0");
    // With nothing scaled the offset alone is rounded: -500 gives -0.1, -400 a zero without a
    // sign.
    EXPECT_EQ(Field5(0, 0, Fixed(-0.05)), "-0.1");
    EXPECT_EQ(Field5(0, 0, Fixed(-0.04)), "0.0");

    CsvScales scales;
    scales.Offset5 = Fixed(1.5);
    scales.Offset6 = Fixed(-2.25);
    EXPECT_EQ(CsvRecord(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}), scales), "0.0,0.0,0.0,0.0,1.5,-2.3,0.0,00,00");
}

TEST(CsvRecord, EachValueUsesItsOwnScale)
{
    CsvScales scales;
    // Byte 10 against a scale of 25.5 * (k + 1) gives exactly k + 1, so a scale used for the wrong
    // value shows up.
    for (std::size_t k = 0; k < scales.Scale.size(); ++k)
        scales.Scale[k] = Fixed(25.5 * static_cast<double>(k + 1));
    EXPECT_EQ(CsvRecord(Bytes({10, 10, 10, 10, 10, 10, 10, 1, 2}), scales), "1.0,2.0,3.0,4.0,5.0,6.0,7.0,01,02");
}

TEST(CsvRecord, TheDecimalSeparatorIsTheCallers)
{
    CsvScales scales;
    scales.Scale[0] = Fixed(100.0);
    // The comma between fields stays, so the record starts with 50,2 and then the field's own
    // comma; Field1 would cut it at 50.
    EXPECT_EQ(CsvRecord(Bytes({128, 0, 0, 0, 0, 0, 0, 0, 0}), scales, ',').substr(0, 5), "50,2,");
}

TEST(CsvRecord, ExtremeParametersShowTheirValueWithoutOverflowing)
{
    CsvScales scales;
    scales.Scale[4] = std::numeric_limits<std::int64_t>::max();
    scales.Offset5 = std::numeric_limits<std::int64_t>::max();
    scales.Scale[5] = std::numeric_limits<std::int64_t>::min();
    scales.Offset6 = std::numeric_limits<std::int64_t>::min();
    const std::string record = CsvRecord(Bytes({0, 0, 0, 0, 255, 255, 0, 0, 0}), scales);
    // Byte 255 gives the whole scale, and scale plus offset is about twice the signed 64-bit
    // limit: 18446744073709551614 ten-thousandths. Only the leading digits are compared, and the
    // comma ties them to the start of a field.
    EXPECT_NE(record.find(",18446744073709"), std::string::npos) << record;
    EXPECT_NE(record.find(",-18446744073709"), std::string::npos) << record;
}

TEST(CsvRecord, AReportShorterThanNineBytesIsRefused)
{
    EXPECT_THROW(CsvRecord("12345678", {}), std::invalid_argument);
    // Nine bytes are enough, without the padding to 29; '8' and '9' are 38 and 39 in hex.
    EXPECT_EQ(CsvRecord("123456789", {}), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,38,39");
}

// The maker works every value out ahead: for each channel and each byte it
// must give what the record worked out on the spot gives.
CsvScales ExtremeScales()
{
    CsvScales scales;
    scales.Scale = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), 1, -1,
                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), Fixed(0.0499)};
    scales.Offset5 = std::numeric_limits<std::int64_t>::max();
    scales.Offset6 = std::numeric_limits<std::int64_t>::min();
    return scales;
}

CsvScales TypicalScales()
{
    CsvScales scales;
    scales.Scale = {Fixed(500.0), Fixed(100.0), Fixed(-12.75), Fixed(100.0), Fixed(50.0), Fixed(3.3), Fixed(0.25)};
    scales.Offset5 = Fixed(-5.0);
    scales.Offset6 = Fixed(1.25);
    return scales;
}

TEST(CsvRecordMaker, GivesTheRecordOfEveryByteOnEveryChannelAsWorkedOutOnTheSpot)
{
    for (const CsvScales& scales : {CsvScales{}, TypicalScales(), ExtremeScales()}) {
        for (const char separator : {'.', ','}) {
            const CsvRecordMaker maker(scales, separator);
            // An int, because an unsigned char would wrap from 255 to 0 and the loop would not
            // end.
            for (int byte = 0; byte < 256; ++byte) {
                const auto b = static_cast<unsigned char>(byte);
                // Every channel the same byte; bytes 8 and 9 as well.
                const std::string report = Bytes({b, b, b, b, b, b, b, b, b});
                ASSERT_EQ(maker(report), CsvRecord(report, scales, separator)) << "byte " << byte;
            }
        }
    }
}

TEST(CsvRecordMaker, NewScalesGiveNewTexts)
{
    CsvRecordMaker maker;
    const std::string report = Bytes({128, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(maker(report), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,00,00");
    maker.setScales(TypicalScales());
    EXPECT_EQ(maker(report), CsvRecord(report, TypicalScales()));
    maker.setScales({});
    EXPECT_EQ(maker(report), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,00,00");
}

TEST(CsvRecordMaker, AReportShorterThanNineBytesIsRefused)
{
    EXPECT_THROW(CsvRecordMaker()("12345678"), std::invalid_argument);
}

}  // namespace
