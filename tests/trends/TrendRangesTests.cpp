// The trend's value scales from the settings: fixed ranges read from
// [Trend] Range.<value>, each bad entry refused with a sentence of its own,
// and fitted ranges never narrower than the value's minimum span.
#include "trends/TrendRanges.h"

#include <gtest/gtest.h>

namespace {

// Checks how a settings entry becomes a fixed value scale and how a scale is fitted when there is
// none. Each row of the table is one entry given to ReadTrendRanges, with the range expected in
// the value's slot and the sentence expected among the problems. A refused entry leaves its slot
// empty, and that empty slot is what stands for a fitted scale. The arithmetic of the fitting is
// checked apart from the table.
struct RangeCase {
    // Becomes part of the test's name, for which GoogleTest takes only letters, digits and
    // underscores, and no name twice.
    const char* name;
    std::string key, text;
    // Names the slot to look at; for the entry with an unknown value it is just one that has to
    // stay empty.
    ReportValue value;
    std::optional<ValueRange> fixed;
    std::string problem;  // empty: none
};

class ReadTrendRangesTest : public ::testing::TestWithParam<RangeCase> {};

std::string NotTwoNumbers(const std::string& entry)
{
    return "[Trend] " + entry + ": is not two numbers low,high (such as 180,260); the scale is fitted to the values "
                                "instead";
}

} // namespace

TEST_P(ReadTrendRangesTest, TakesAGoodRangeAndRefusesABadOneSayingWhy)
{
    const RangeCase& c = GetParam();
    // The Window entry is not a range and has to be passed over in silence, or the counts of
    // problems below would be one too high.
    const TrendRanges ranges = ReadTrendRanges({{c.key, c.text}, {"Window", "8h"}});
    EXPECT_EQ(ranges.fixed[static_cast<std::size_t>(c.value)], c.fixed);
    if (c.problem.empty()) {
        EXPECT_TRUE(ranges.problems.empty());
    } else {
        ASSERT_EQ(ranges.problems.size(), 1u);
        EXPECT_EQ(ranges.problems.front(), c.problem);
    }
}

// Key names match whatever their case and spaces around numbers are ignored, but "0,10A" is
// refused whole instead of being read as 0 to 10, and "nan" does not pass as a number.
INSTANTIATE_TEST_SUITE_P(
    Trends, ReadTrendRangesTest,
    ::testing::Values(
        RangeCase{"AGoodOne", "Range.dc_voltage", "180,260", ReportValue::DcVoltage, ValueRange{180, 260}, ""},
        RangeCase{"SpacesDecimalsAndCase", "range.Temperature2", " -20.5 , 150 ", ReportValue::Temperature2,
                  ValueRange{-20.5, 150}, ""},
        RangeCase{"NotNumbers", "Range.frequency", "low,high", ReportValue::Frequency, std::nullopt,
                  NotTwoNumbers("Range.frequency=low,high")},
        RangeCase{"OneNumber", "Range.frequency", "25", ReportValue::Frequency, std::nullopt,
                  NotTwoNumbers("Range.frequency=25")},
        RangeCase{"TrailingText", "Range.hf_current", "0,10A", ReportValue::HfCurrent, std::nullopt,
                  NotTwoNumbers("Range.hf_current=0,10A")},
        RangeCase{"NotANumberAtAll", "Range.hf_current", "nan,10", ReportValue::HfCurrent, std::nullopt,
                  NotTwoNumbers("Range.hf_current=nan,10")},
        RangeCase{"LowNotBelowHigh", "Range.output_setting", "100,0", ReportValue::OutputSetting, std::nullopt,
                  "[Trend] Range.output_setting=100,0: has its low end not below its high end; the scale is "
                  "fitted to the values instead"},
        RangeCase{"NoSuchValue", "Range.pressure", "0,10", ReportValue::DcVoltage, std::nullopt,
                  "[Trend] Range.pressure=0,10: no such value (the values are dc_voltage, dc_current, hf_current, "
                  "output_setting, frequency, temperature1, temperature2); ignored"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(FittedRange, GivesRoomAndNeverLessThanTheMinimumSpan)
{
    // The span of 200 gives 10 on either side. With 220 alone there is no span, so the minimum of
    // 10 is laid around the middle; 4.5 to 4.7 is likewise widened to 1 around 4.6.
    EXPECT_EQ(FittedRange({100, 300}, 10), (ValueRange{90, 310})) << "a twentieth of the span either side";
    EXPECT_EQ(FittedRange({220, 220}, 10), (ValueRange{215, 225})) << "a steady value in the middle";
    EXPECT_EQ(FittedRange({4.5, 4.7}, 1), (ValueRange{4.1, 5.1}));
    EXPECT_EQ(MinimumSpan(ReportValue::DcVoltage), 10);
    EXPECT_EQ(MinimumSpan(ReportValue::DcCurrent), 1);
    EXPECT_EQ(MinimumSpan(ReportValue::Temperature1), 10);
}
