// The trend filled from the store at start: what a restart would otherwise
// blank.
#include "alarms/AlarmTracker.h"
#include "store/StoreFixture.h"
#include "trends/TrendRecorder.h"

namespace {

constexpr std::int64_t Minute = 60000;

TEST_F(StoreFixture, TheTrendIsFilledWithEightHoursPerSecondAndTheLastTenMinutesRowByRow)
{
    Open();
    AlarmTracker alarms(*core);
    Report(-9 * 60 * Minute, 100);  // beyond the trend's span
    Report(-120 * Minute, 200);
    Report(-120 * Minute + 400, 210);
    Report(-120 * Minute + 5000, 210);  // folded: a point at its last second too
    Report(-5 * Minute, 300);
    Report(-5 * Minute + 3000, 300);  // folded
    Report(-5 * Minute + 3100, 310);
    Reading raise{};
    raise.timeMilliseconds = StartMs() - 3 * Minute;
    raise.page.LampOn[8] = true;  // DC OCR
    static_cast<MonitorObserver&>(alarms).reportDecoded(raise, true);
    Tick(0);

    std::string error;
    auto reader = StoreReader::open(store->path(), error);
    ASSERT_TRUE(reader) << error;
    TrendRecorder trend;
    ASSERT_TRUE(trend.fillFrom(*reader, StartMs(), error)) << error;

    const TrendModel& model = trend.model();
    const auto buckets = model.buckets(ReportValue::DcVoltage, StartMs() - 10 * 60 * Minute, StartMs());
    std::vector<std::string> seconds;
    for (const TrendBucket& b : buckets)
        seconds.push_back(std::to_string((b.secondMs - StartMs()) / 1000) + ":" + std::to_string(int(b.min)) + "-" +
                          std::to_string(int(b.max)) + "/" + std::to_string(int(b.last)));
    EXPECT_EQ(seconds, (std::vector<std::string>{"-7200:200-210/210", "-7195:210-210/210", "-300:300-300/300",
                                                 "-297:300-310/310"}));
    const auto samples = model.samples(ReportValue::DcVoltage, StartMs() - 10 * Minute, StartMs());
    std::vector<std::int64_t> times;
    for (const TrendSample& s : samples)
        times.push_back(s.timeMs - StartMs());
    EXPECT_EQ(times, (std::vector<std::int64_t>{-300000, -297000, -296900}));
    const auto marks = trend.alarmMarks(StartMs() - 10 * Minute, StartMs());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].text, QStringLiteral("DC OCR"));
    EXPECT_EQ(marks[0].timeMs, StartMs() - 3 * Minute);
}

}  // namespace
