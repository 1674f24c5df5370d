/*
 * Checks how text in code page 932 is handled byte by byte: which values open a two-byte
 * character, and how long a prefix may be so that it fits a byte limit without splitting a pair.
 * Both tests walk a table and name the failing row in the trace.
 */
#include "history/AnsiText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnsiText, LeadBytesAreThoseOfCodePage932)
{
    const struct {
        unsigned char byte;
        bool lead;
    } cases[] = {
        {0x00, false}, {0x41, false}, {0x7F, false}, {0x80, false}, {0x81, true}, {0x9F, true},
        {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(IsAnsiLeadByte(c.byte), c.lead);
    }
}

TEST(AnsiText, ACutNeverEndsInHalfADoubleByteCharacter)
{
    const std::string degree = "\x81\x8E";
    const struct {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        // Counted in bytes, not characters. In "a\x81\x81\x81\x81" with a limit of 3 the pairs
        // start at offsets 1 and 3, so "a" and one whole pair fit.
        std::size_t length;
    } cases[] = {
        {"short text kept", "abc", 10, 3},
        {"plain cut", "abcdef", 4, 4},
        {"cut before a pair", "ab" + degree, 3, 2},
        {"cut after a pair", "ab" + degree + "c", 4, 4},
        {"trail byte in the lead range", "a\x81\x81\x81\x81", 3, 3},
        {"trail byte looks like a lead", "\x81\x81" "a", 2, 2},
        {"half-width katakana is one byte", "\xB1\xB2\xB3", 2, 2},
        {"lone lead byte at the end", "ab\x81", 3, 3},
        {"lone lead byte at the end, cut", "ab\x81", 2, 2},
        {"nothing fits", degree, 1, 0},
        {"zero bytes", "abc", 0, 0},
        {"empty text", "", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiCutLength(c.text, c.maxBytes), c.length);
    }
}

}  // namespace
