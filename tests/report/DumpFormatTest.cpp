/*
 * Pins the exact text of a hex dump: a title chosen by kind, a column header, then one row per
 * sixteen bytes. DumpLines takes the bytes, the length to show and the kind, and returns the lines
 * in that order, so row n is found at index n + 2. Expected rows are built from literal digits
 * plus Repeat for the padding.
 */
#include "report/DumpFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Five characters and sixteen columns of three make 53, the same width as a data row, so that
// columns line up.
const std::string Header = "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F";
// One unused column: the separating space and the places of two digits.
const std::string Blank = "   ";

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST(DumpFormat, AReportDumpedAsReceivedDataGivesFourLines)
{
    // The report has 29 bytes, so the second row holds 13 and is padded with 3 blank columns.
    const std::string report = std::string("220" "045" "123" "0500" "0200" "035" "040" "0F" "FF" "X") + '\n';
    const std::vector<std::string> expected = {
        "Recive DATA",
        Header,
        "0000: 32 32 30 30 34 35 31 32 33 30 35 30 30 30 32 30",
        "0010: 30 30 33 35 30 34 30 30 46 46 46 58 0A" + Repeat(Blank, 3),
    };
    EXPECT_EQ(DumpLines(report, report.size(), 3), expected);
}

TEST(DumpFormat, RowsHoldSixteenBytesAndAPartialRowKeepsItsBlankColumns)
{
    const std::string sixteen(16, '\x01');
    const std::vector<std::string> one = DumpLines(sixteen, 16, 0);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[2], "0000:" + Repeat(" 01", 16));

    const std::string seventeen = sixteen + '\xAB';
    const std::vector<std::string> two = DumpLines(seventeen, 17, 0);
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[3], "0010: AB" + Repeat(Blank, 15));
    // Index 0 is the title, which has a width of its own; header and rows must be 5 + 16 * 3 = 53
    // wide.
    for (std::size_t i = 1; i < two.size(); ++i)
        EXPECT_EQ(two[i].size(), 53u) << two[i];
}

TEST(DumpFormat, BytesShowAsTwoUppercaseDigitsWithLeadingZero)
{
    // The explicit length 4 is needed because the second byte is zero and would otherwise end the
    // string.
    const std::vector<std::string> lines = DumpLines(std::string("\n\x00\xff\x7f", 4), 4, 0);
    EXPECT_EQ(lines.at(2), "0000: 0A 00 FF 7F" + Repeat(Blank, 12));
}

TEST(DumpFormat, TitlesFollowTheKindAndUnknownKindsSayUNKnown)
{
    const struct {
        unsigned kind;
        const char* title;
    } cases[] = {
        {0, "RealTime Read"}, {1, "Recived HEADER"}, {2, "Send HEADER"}, {3, "Recive DATA"},
        {4, "Send DATA"},     {5, "UNKnown"},        {7, "UNKnown"},     {0xFFFFFFFFu, "UNKnown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(DumpTitle(c.kind), c.title);
        const std::vector<std::string> lines = DumpLines("AB", 2, c.kind);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.title);
        EXPECT_EQ(lines[2], "0000: 41 42" + Repeat(Blank, 14));
    }
}

TEST(DumpFormat, LengthChoosesHowManyBytesAreShownButNeverMoreThanThereAre)
{
    EXPECT_EQ(DumpLines("", 0, 0), (std::vector<std::string>{"RealTime Read", Header}));
    EXPECT_EQ(DumpLines("ABC", 0, 0).size(), 2u);
    EXPECT_EQ(DumpLines("ABC", 1, 0).at(2), "0000: 41" + Repeat(Blank, 15));
    // A length of 100 is cut to the three bytes present.
    EXPECT_EQ(DumpLines("ABC", 100, 0).at(2), "0000: 41 42 43" + Repeat(Blank, 13));
}

TEST(DumpFormat, AddressesCountFromZeroInStepsOfSixteen)
{
    const std::vector<std::string> lines = DumpLines(std::string(257, 'x'), 257, 0);
    // 257 bytes fill 16 rows and put one byte in a 17th. Index 17 is therefore row 15 at 0x00F0,
    // and index 18 is row 16 at 0x0100.
    ASSERT_EQ(lines.size(), 2u + 17u);
    EXPECT_EQ(lines[3].substr(0, 5), "0010:");
    EXPECT_EQ(lines[17].substr(0, 5), "00F0:");
    EXPECT_EQ(lines[18], "0100: 78" + Repeat(Blank, 15));
}

}  // namespace
