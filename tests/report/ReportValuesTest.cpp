/*
 * Checks the numeric reading of a report, where each field becomes a double reached through
 * ValueOf. A field that cannot be read becomes NaN and leaves its neighbours alone, whereas a
 * report too short for the seven fields throws.
 */
#include "report/ReportValues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(ReportValues, TheSevenFieldsAreNumbersInThePagesUnits)
{
    // Some fields carry tenths: "045" reads as 4.5 and "0500" as 50.0, while "220" and "035" are
    // whole units.
    const ReportValues values = DecodeReportValues("22004512305000200035040" "0FFFx\n");
    EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::DcVoltage), 220);
    EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::DcCurrent), 4.5);
    EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::HfCurrent), 12.3);
    EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::OutputSetting), 50.0);
    EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::Frequency), 20.0);
    EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::Temperature1), 35);
    EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::Temperature2), 40);
    EXPECT_EQ(ReportValueUnit(ReportValue::Frequency), "kHz");
    EXPECT_EQ(ReportValueUnit(ReportValue::Temperature1), "℃");
}

TEST(ReportValues, AFieldThatIsNotANumberIsNotANumberAndTheOthersStay)
{
    struct Case {
        const char* report;
        ReportValue broken;
        double other;  // the DC voltage, unaffected
    };
    // These reports end after 23 bytes, so the values do not depend on the status characters.
    const Case cases[] = {
        {"220" "0A5" "123" "0500" "0200" "035" "040", ReportValue::DcCurrent, 220},
        {"220" "045" "123" "0500" "0200" "   " "040", ReportValue::Temperature1, 220},
        {"220" "045" "123" "05-0" "0200" "035" "040", ReportValue::OutputSetting, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const ReportValues values = DecodeReportValues(c.report);
        // NaN compares unequal even to itself, so an equality check could not be used.
        EXPECT_TRUE(std::isnan(ValueOf(values, c.broken)));
        EXPECT_DOUBLE_EQ(ValueOf(values, ReportValue::DcVoltage), c.other);
    }
    // A blank before digits is skipped, unlike the field of three blanks above, which has no digit
    // to read.
    EXPECT_DOUBLE_EQ(ValueOf(DecodeReportValues(" 99" "045" "123" "0500" "0200" "035" "040"), ReportValue::DcVoltage), 99)
        << "leading blanks are allowed";
    // Here 22 characters leave the last field one short.
    EXPECT_THROW(DecodeReportValues("2200451230500020003504"), std::invalid_argument);
}
