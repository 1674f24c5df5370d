// The buffered RFC 4180 writer on real files.
#include "export/CsvOutput.h"
#include "support/StrictCsv.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace {

class CsvFile : public ::testing::Test {
protected:
    // Gives `write` a CsvOutput on a fresh file and returns the bytes that reached the disk. The
    // inner block ends the writer's life before its descriptor is closed.
    std::string Written(const std::function<void(CsvOutput&)>& write, std::size_t bufferBytes)
    {
        const std::string path = folder.File("out.csv");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        {
            CsvOutput out(fd, bufferBytes);
            write(out);
            EXPECT_TRUE(out.flush()) << out.error();
        }
        ::close(fd);
        return TemporaryFolder::Read(path);
    }
    TemporaryFolder folder;
};

TEST_F(CsvFile, FieldsThatNeedQuotesAreQuotedAndReadBackTheSame)
{
    const std::vector<std::string> fields{"plain", "a,b", "say \"hi\"", "two\r\nlines", "lf\nonly", "", "\"", "℃"};
    const std::string text = Written(
        [&](CsvOutput& out) {
            for (int row = 0; row < 2; ++row) {
                for (const std::string& field : fields)
                    out.field(field);
                out.endRow();
            }
        },
        128);  // a small buffer: rows cross its end

    // The 29 bytes are 6 for plain and its comma, 6 for the quoted a,b and its comma, 13 for the
    // field with doubled quotes and its comma, and 4 for the opening quote and "two".
    EXPECT_EQ(text.substr(0, 29), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two");
    const StrictCsv csv = ParseStrictCsv(text);
    ASSERT_EQ(csv.error, "");
    EXPECT_EQ(csv.rows, (std::vector<std::vector<std::string>>{fields, fields}));
}

TEST_F(CsvFile, NumbersAreShortestRoundTripAndNaNIsEmpty)
{
    // 0.1 + 0.2 needs all 17 digits to read back as the same double, while 12.3 needs three. NaN
    // leaves nothing between its two commas.
    const std::vector<double> values{220, 4.5, 12.3, -0.1, 0.1 + 0.2, 1e-7, std::numeric_limits<double>::quiet_NaN()};
    const std::string text = Written(
        [&](CsvOutput& out) {
            for (double value : values)
                out.number(value);
            // This is -(2^53 + 1), which no double can hold, so it comes out right only if
            // integers never pass through one.
            out.integer(-9007199254740993);
            out.endRow();
        },
        CsvOutput::DefaultBufferBytes);

    EXPECT_EQ(text, "220,4.5,12.3,-0.1,0.30000000000000004,1e-07,,-9007199254740993\r\n");
}

TEST_F(CsvFile, AFieldLargerThanTheBufferStillGoesOutWhole)
{
    const std::string big(10000, 'x');
    const std::string text = Written(
        [&](CsvOutput& out) {
            // The short field is written first, so the big one has to follow it in the right
            // order.
            out.field("a");
            out.field(big);
            out.endRow();
        },
        256);
    EXPECT_EQ(text, "a," + big + "\r\n");
}

TEST(CsvOutput, AFullDiskIsAnErrorAndNotASilentLoss)
{
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    CsvOutput out(fd, 256);
    // 100 rows of 11 bytes make 1100, well past the 256-byte buffer. A write may thus fail before
    // flush() is called, and flush() must still report it.
    for (int row = 0; row < 100; ++row) {
        out.field("some text");
        out.endRow();
    }
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    EXPECT_NE(out.error().find("space"), std::string::npos) << out.error();
    ::close(fd);
}

}  // namespace
