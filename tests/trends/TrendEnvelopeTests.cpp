// Per-second buckets brought down to pixel columns: folding, gaps for
// silence and for unreadable values, and columns never narrower than a
// second.
#include "trends/TrendEnvelope.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Stands for an unreadable value in the input and for a gap in the output; it has to be tested
// with isnan, as NaN equals nothing, itself included.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Buckets of the given seconds, each with min = max = last = its second,
// except those listed as unreadable.
std::vector<TrendBucket> Seconds(std::vector<int> seconds, std::vector<int> unreadable = {})
{
    std::vector<TrendBucket> buckets;
    for (const int s : seconds) {
        const bool bad = std::find(unreadable.begin(), unreadable.end(), s) != unreadable.end();
        const double value = bad ? NaN : s;
        buckets.push_back({s * 1000LL, value, value, value});
    }
    return buckets;
}

// "t:min-max" for each point, "t:gap" for a gap.
std::string Describe(const std::vector<EnvelopePoint>& points)
{
    std::string text;
    for (const EnvelopePoint& p : points) {
        text += std::to_string(p.timeMs / 1000) + ":";
        text += std::isnan(p.min) ? "gap" : std::to_string(static_cast<int>(p.min)) + "-" + std::to_string(static_cast<int>(p.max));
        // Every point ends with a space, so the expected strings do too.
        text += " ";
    }
    return text;
}

struct Case {
    const char* name;
    std::vector<TrendBucket> buckets;
    int toSeconds, columns;
    std::string expected;
    // An hour is longer than any silence in the cases that leave it alone, so their gaps come from
    // columns that are empty or wholly unreadable.
    std::int64_t gapSeconds = 3600;
};

class EnvelopeInColumnsTest : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(EnvelopeInColumnsTest, GivesEachColumnItsRangeAndEachGapOnePoint)
{
    const Case& c = GetParam();
    EXPECT_EQ(Describe(EnvelopeInColumns(c.buckets, 0, c.toSeconds * 1000LL, c.columns, c.gapSeconds * 1000)), c.expected);
}

// Ten seconds in 2 columns make columns of 5 s, so seconds 0 to 4 fold into "0:0-4". In the cases
// with a gap of 5 s, the step from 2 to 9 breaks the envelope although both 6 s columns hold data,
// and the step from 1 to 8 splits a single column into three points of the same time. Steps of
// exactly 5 s do not break it.
INSTANTIATE_TEST_SUITE_P(
    Trends, EnvelopeInColumnsTest,
    ::testing::Values(
        Case{"SecondsFoldIntoTheirColumn", Seconds({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 10, 2, "0:0-4 5:5-9 "},
        Case{"SilenceBreaksTheEnvelopeOnce", Seconds({0, 1, 2, 7, 8}), 10, 10, "0:0-0 1:1-1 2:2-2 3:gap 7:7-7 8:8-8 "},
        Case{"AnUnreadableStretchBreaksItOnce", Seconds({0, 1, 2, 3, 4}, {1, 2}), 5, 5, "0:0-0 1:gap 3:3-3 4:4-4 "},
        Case{"AColumnWithSomeReadableSecondsIsNoGap", Seconds({0, 1, 2, 3}, {1}), 4, 2, "0:0-0 2:2-3 "},
        Case{"ColumnsAreNeverNarrowerThanASecond", Seconds({0, 1, 2}), 3, 300, "0:0-0 1:1-1 2:2-2 "},
        Case{"NoBucketsNoPoints", {}, 10, 10, ""},
        Case{"ASilenceInNeighbouringColumnsBreaksTheEnvelope", Seconds({0, 1, 2, 9, 10, 11}), 12, 2,
             "0:0-2 6:gap 6:9-11 ", 5},
        Case{"ASilenceWithinAColumnBreaksItThere", Seconds({0, 1, 8, 9}), 10, 1, "0:0-1 0:gap 0:8-9 ", 5},
        Case{"SecondsCloserThanTheGapStayJoined", Seconds({0, 5, 10}), 15, 3, "0:0-0 5:5-5 10:10-10 ", 5}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Full-rate samples fold the same way, in columns narrower than a second.
TEST(SamplesInColumns, FoldsReportsIntoMillisecondColumnsAndBreaksAtUnreadableOnes)
{
    std::vector<TrendSample> samples;
    // One sample every 10 ms; the unreadable ones, 500 to 590, fill exactly one column of 100 ms.
    for (int ms = 0; ms < 1000; ms += 10)
        samples.push_back({ms, ms >= 500 && ms < 600 ? NaN : static_cast<double>(ms)});
    // The 5000 ms gap is longer than the whole range, so the one break can come from the
    // unreadable samples alone.
    const auto points = SamplesInColumns(samples, 0, 1000, 10, 5000);
    // Written in milliseconds here, because Describe divides to whole seconds and would show each
    // of these times as 0.
    std::string text;
    for (const EnvelopePoint& p : points)
        text += std::to_string(p.timeMs) + ":" + (std::isnan(p.min) ? "gap" : std::to_string(static_cast<int>(p.min)) + "-" + std::to_string(static_cast<int>(p.max))) + " ";
    EXPECT_EQ(text, "0:0-90 100:100-190 200:200-290 300:300-390 400:400-490 500:gap 600:600-690 700:700-790 800:800-890 900:900-990 ");
}
