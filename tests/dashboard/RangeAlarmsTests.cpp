// A past range's alarms told from its events, without a window.
#include "dashboard/EventRows.h"
#include "dashboard/RangeAlarms.h"

#include <gtest/gtest.h>

namespace {

// Only the fields that tell alarms apart are filled; the rest of the row keeps its defaults.
EventRow Alarm(const char* kind, const char* name, std::int64_t timeMs)
{
    return {.timeMs = timeMs, .kind = QString::fromLatin1(kind), .name = QString::fromLatin1(name)};
}

} // namespace

TEST(RangeAlarms, EachRaiseHasItsClearAndAcknowledgementNewestFirst)
{
    // The events go in oldest first. The status event makes no alarm, and a clear with no raise
    // before it makes one of its own.
    const std::vector<RangeAlarm> alarms = AlarmsOf({
        Alarm("alarm_cleared", "F. High", 1000),       // raised before the range
        Alarm("alarm_raised", "F. High", 2000),
        Alarm("status_on", "Ready", 2500),
        Alarm("alarm_acknowledged", "F. High", 3000),
        Alarm("alarm_raised", "No Report", 4000),
        Alarm("alarm_acknowledged", "F. High", 4500),  // the one from before the range
    });
    ASSERT_EQ(alarms.size(), 3u);
    EXPECT_EQ(alarms[0].name, QStringLiteral("No Report"));
    EXPECT_EQ(alarms[0].raisedMs, 4000);
    EXPECT_FALSE(alarms[0].clearedMs || alarms[0].acknowledgedMs);
    EXPECT_EQ(alarms[1].raisedMs, 2000);
    EXPECT_FALSE(alarms[1].clearedMs);
    EXPECT_EQ(alarms[1].acknowledgedMs, 3000);
    EXPECT_FALSE(alarms[2].raisedMs) << "raised before the range";
    EXPECT_EQ(alarms[2].clearedMs, 1000);
    // The acknowledgement at 3000 went to the alarm raised at 2000, so the one at 4500 is left for
    // the alarm that was only seen to clear at 1000.
    EXPECT_EQ(alarms[2].acknowledgedMs, 4500);
}
