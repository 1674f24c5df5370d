/*
 * Compares AppendHex and AppendDecimal with literal texts and with what snprintf prints for the
 * same value and width. Each table row is therefore checked twice, so a slip in a literal shows as
 * well as a slip in a writer.
 */
#include "report/HexText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// The writers must give what the formatted output functions give.
std::string Printed(const char* format, int width, long long value)
{
    // The widest rows need 30 characters and a terminator; a wider row would be cut by snprintf
    // and need a larger array.
    char text[32];
    std::snprintf(text, sizeof text, format, width, value);
    return text;
}

TEST(HexText, HexIsUpperCaseZeroPaddedAndNeverCut)
{
    const struct {
        std::uint64_t value;
        int width;
        const char* text;
    } cases[] = {
        {0, 2, "00"},
        {0xA, 2, "0A"},
        {0xFF, 2, "FF"},
        {0x1F, 4, "001F"},
        {0x12345, 4, "12345"},
        {0xFFFFFFFF, 4, "FFFFFFFF"},
        {7, 0, "7"},
        {0xAB, 30, "0000000000000000000000000000AB"},
        {0x0BCDEF0123456789, 1, "BCDEF0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting with a character already in the string shows that the writer appends and does
        // not overwrite.
        std::string out = "x";
        AppendHex(out, c.value, c.width);
        EXPECT_EQ(out, std::string("x") + c.text);
        EXPECT_EQ(out.substr(1), Printed("%0*llX", c.width, static_cast<long long>(c.value)));
    }
}

TEST(HexText, DecimalIsZeroPaddedWithTheSignInsideTheWidth)
{
    // The minus sign takes one of the places: -5 in width 4 is "-005". INT_MIN is included because
    // its magnitude does not fit in an int.
    const struct {
        int value;
        int width;
        const char* text;
    } cases[] = {
        {0, 2, "00"},
        {5, 2, "05"},
        {59, 2, "59"},
        {2007, 4, "2007"},
        {12345, 4, "12345"},
        {-5, 2, "-5"},
        {-5, 4, "-005"},
        {-123, 2, "-123"},
        {INT_MIN, 2, "-2147483648"},
        {INT_MAX, 1, "2147483647"},
        {-42, 30, "-00000000000000000000000000042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        AppendDecimal(out, c.value, c.width);
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(out, Printed("%0*lld", c.width, c.value));
    }
}

} // namespace
