// The trend filled from the store at start: what a restart would otherwise
// blank.
#include "alarms/AlarmTracker.h"
#include "store/StoreFixture.h"
#include "trends/TrendRecorder.h"

namespace {

constexpr std::int64_t Minute = 60000;

TEST_F(StoreFixture, TheTrendIsFilledRowByRowAFoldedRowAsAReportASecond)
{
    Open();
    AlarmTracker alarms(*core);
    // The query for buckets below goes back ten hours, so this row would show up there if the fill
    // let it in.
    Report(-9 * 60 * Minute, 100);  // beyond the trend's span
    Report(-120 * Minute, 200);
    // Shares its second with the report before, which gives that bucket the range 200 to 210 and
    // the last value 210.
    Report(-120 * Minute + 400, 210);
    Report(-120 * Minute + 5000, 210);  // folded: a point at its last second too
    Report(-5 * Minute, 300);
    Report(-5 * Minute + 3000, 300);  // folded
    Report(-5 * Minute + 3100, 310);
    Reading raise{};
    raise.timeMilliseconds = StartMs() - 3 * Minute;
    raise.page.LampOn[8] = true;  // DC OCR
    // Goes straight to the tracker and not through the core, so the alarm is stored without a
    // reading: no bucket appears at -180.
    static_cast<MonitorObserver&>(alarms).reportDecoded(raise, true);
    // Commits what waits in the store; the reader opened next sees only committed rows.
    Tick(0);

    std::string error;
    auto reader = StoreReader::open(store->path(), error);
    ASSERT_TRUE(reader) << error;
    TrendRecorder trend;
    ASSERT_TRUE(trend.fillRange(*reader, StartMs() - TrendModel::BucketSpanMs, StartMs(), error)) << error;

    const TrendModel& model = trend.model();
    const auto buckets = model.buckets(ReportValue::DcVoltage, StartMs() - 10 * 60 * Minute, StartMs());
    std::vector<std::string> seconds;
    // Written as second:min-max/last. The row of 210 runs from -7199.6 s to -7195 s: steps of one
    // second reach -7195.6, and its last report adds second -7195.
    for (const TrendBucket& b : buckets)
        seconds.push_back(std::to_string((b.secondMs - StartMs()) / 1000) + ":" + std::to_string(int(b.min)) + "-" +
                          std::to_string(int(b.max)) + "/" + std::to_string(int(b.last)));
    // A folded row is one report a second from its first time to its last.
    EXPECT_EQ(seconds, (std::vector<std::string>{"-7200:200-210/210", "-7199:210-210/210", "-7198:210-210/210",
                                                 "-7197:210-210/210", "-7196:210-210/210", "-7195:210-210/210",
                                                 "-300:300-300/300", "-299:300-300/300", "-298:300-300/300",
                                                 "-297:300-310/310"}));
    const auto samples = model.samples(ReportValue::DcVoltage, StartMs() - 10 * Minute, StartMs());
    std::vector<std::int64_t> times;
    for (const TrendSample& s : samples)
        times.push_back(s.timeMs - StartMs());
    // The folded row spans exactly three seconds, so its last report falls on the fourth step and
    // isn't added twice. The fifth sample is the report of 310, 100 ms later.
    EXPECT_EQ(times, (std::vector<std::int64_t>{-300000, -299000, -298000, -297000, -296900}));
    const auto marks = trend.alarmMarks(StartMs() - 10 * Minute, StartMs());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].text, QStringLiteral("DC OCR"));
    EXPECT_EQ(marks[0].timeMs, StartMs() - 3 * Minute);
}

// One folded row spans 35 seconds with a silence and a stop inside it. Points are left out from
// the event that begins a gap up to the one that ends it: -95 is missing and -80 is there, -77 is
// missing and -70 is there.
TEST_F(StoreFixture, AFoldedRowHasNoReportsWhereTheStoreSaysTheUnitWasSilentOrTheProgramStopped)
{
    Open();
    Report(-100'000, 300);
    core->Happen({.kind = EventKind::Silence, .timeMilliseconds = StartMs() - 95'000, .text = "No Report 5s"});
    core->Happen({.kind = EventKind::Resumed, .timeMilliseconds = StartMs() - 80'000, .text = "Report Resumed"});
    core->Happen({.kind = EventKind::Stopped, .timeMilliseconds = StartMs() - 77'000, .text = "System Stopped"});
    core->Happen({.kind = EventKind::Started, .timeMilliseconds = StartMs() - 70'000, .text = "System Started"});
    Report(-65'000, 300);  // folded with the first: equal and numbered next
    Tick(0);
    // With two rows the gaps would prove nothing, as no points are filled in between rows.
    ASSERT_EQ(Rows().size(), 1u);

    std::string error;
    auto reader = StoreReader::open(store->path(), error);
    ASSERT_TRUE(reader) << error;
    TrendRecorder trend;
    ASSERT_TRUE(trend.fillRange(*reader, StartMs() - Minute * 10, StartMs(), error)) << error;
    std::vector<std::int64_t> seconds;
    for (const TrendBucket& b : trend.model().buckets(ReportValue::DcVoltage, StartMs() - 10 * Minute, StartMs()))
        seconds.push_back((b.secondMs - StartMs()) / 1000);
    EXPECT_EQ(seconds, (std::vector<std::int64_t>{-100, -99, -98, -97, -96, -80, -79, -78, -70, -69, -68, -67, -66, -65}));
}

}  // namespace
