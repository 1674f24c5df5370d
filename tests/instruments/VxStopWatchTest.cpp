/*
 * Tests a stopwatch widget against a counter that moves only when a test moves it, so the expected
 * readings are exact. Start stores the counter value and runs a refresh timer; each refresh, and
 * Stop, turns the distance from that value into the readings. Real time matters only in the two
 * tests that wait for a timer tick, and these pump the event loop themselves. The last test covers
 * a machine without a usable counter, where Start only shows a notice.
 */
#include "instruments/VxStopWatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

namespace {

// A counter the test moves by hand.
class DrivenCounter : public PerformanceCounter {
public:
    explicit DrivenCounter(std::int64_t frequency, bool available = true)
        : frequency_(frequency)
        , available_(available)
    {
    }

    bool QueryFrequency(std::int64_t& frequency) override
    {
        // The rate is filled in even when the query is reported as failed, so a caller has to look
        // at the return value and not just at the number.
        frequency = frequency_;
        return available_;
    }
    std::int64_t QueryCounter() override { return now; }

    std::int64_t now = 0;

private:
    std::int64_t frequency_;
    bool available_;
};

// One tick is one microsecond, so 250'000 ticks read as 250 ms.
constexpr std::int64_t TicksPerSecond = 1'000'000;
const QString Caption = QStringLiteral("0:00:00: 000:000");

// The watch comes last because it is built from the counter and its callback appends to
// `messages`. Members are destroyed in reverse order, so the watch also goes first.
struct StopWatchFixture : ::testing::Test {
    DrivenCounter counter{TicksPerSecond};
    QStringList messages;
    TVxStopWatch watch{counter, [this](const QString& text) { messages << text; }};
};

using VxStopWatchTest = StopWatchFixture;

TEST_F(VxStopWatchTest, IsBuiltHiddenWithItsFixedCaptionAndLook)
{
    EXPECT_TRUE(watch.isHidden());
    EXPECT_EQ(watch.size(), QSize(124, 24));
    EXPECT_EQ(watch.innerBevel(), TVxStopWatch::Bevel::Lowered);
    EXPECT_EQ(watch.text(), Caption);
    EXPECT_EQ(watch.shownColor(), QColor(Qt::white));
    EXPECT_TRUE(watch.font().bold());
    EXPECT_EQ(watch.font().pointSize(), 10);
    EXPECT_FALSE(watch.NoCounter());
    EXPECT_EQ(watch.Frequency(), TicksPerSecond);
    EXPECT_EQ(watch.StartCount(), 0);
    EXPECT_FALSE(watch.refreshTimer()->isActive());
}

TEST_F(VxStopWatchTest, StartTakesTheCountAndRunsTheRefreshEvery90Milliseconds)
{
    counter.now = 5'000'000;
    watch.Start();
    EXPECT_EQ(watch.StartCount(), 5'000'000);
    EXPECT_TRUE(watch.refreshTimer()->isActive());
    EXPECT_EQ(watch.refreshTimer()->interval(), 90);
    EXPECT_EQ(watch.Seconds(), 0) << "Start computes nothing";
}

TEST_F(VxStopWatchTest, RefreshKeepsTheReadingsCurrentWhileTiming)
{
    counter.now = 1'000;
    watch.Start();
    // 61.5 seconds, which must be split into 1 minute, 1 second and 500 ms. Starting from 1'000
    // and not 0 shows that the start count is subtracted.
    counter.now += 61'500'000;
    watch.Refresh();
    EXPECT_EQ(watch.Hours(), 0);
    EXPECT_EQ(watch.Minutes(), 1);
    EXPECT_EQ(watch.Seconds(), 1);
    EXPECT_EQ(watch.Milliseconds(), 500);
    EXPECT_TRUE(watch.refreshTimer()->isActive());

}

TEST_F(VxStopWatchTest, TheTimerTickIsTheRefresh)
{
    watch.Start();
    // The counter stands 750 ms ahead at once, so the wait below lasts only until a tick reads it
    // and not for 750 ms of real time.
    counter.now += 750'000;
    // The deadline is only a safety net; the first tick ends the wait.
    QDeadlineTimer deadline(10'000);
    while (watch.Milliseconds() != 750 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(watch.Milliseconds(), 750);
}

TEST_F(VxStopWatchTest, StopEndsTimingAndLeavesTheFinalReadings)
{
    watch.Start();
    counter.now += 250'000;
    watch.Stop();
    EXPECT_FALSE(watch.refreshTimer()->isActive());
    EXPECT_EQ(watch.Seconds(), 0);
    EXPECT_EQ(watch.Milliseconds(), 250);

    counter.now += 5'000'000;
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.Milliseconds(), 250) << "no refresh after Stop";
}

TEST_F(VxStopWatchTest, StartWhileTimingTakesANewCountAndKeepsTheTimerRunning)
{
    watch.Start();
    counter.now = 2'000'000;
    watch.Start();
    EXPECT_EQ(watch.StartCount(), 2'000'000);
    EXPECT_TRUE(watch.refreshTimer()->isActive());
    EXPECT_EQ(watch.refreshTimer()->interval(), 90);

    // Stop must measure from the second Start, giving 0 s and 40 ms. Measured from the first one
    // it would be 2 s and 40 ms.
    counter.now += 40'000;
    watch.Stop();
    EXPECT_EQ(watch.Seconds(), 0);
    EXPECT_EQ(watch.Milliseconds(), 40);
}

TEST_F(VxStopWatchTest, StartsComingFasterThanTheRefreshDoNotHoldItBack)
{
    // As the interval measurement does at every report: Start again and again,
    // well within 90 ms. Restarting the timer each time would starve the tick.
    // The deadline is only a safety net; the first tick ends the wait.
    QDeadlineTimer deadline(3'000);
    while (watch.Milliseconds() != 750 && !deadline.hasExpired()) {
        // Each pass takes a new count and then moves the counter on by 750 ms, so a tick reads
        // exactly 750 whether it comes in processEvents or while the next Start handles waiting
        // events.
        watch.Start();
        counter.now += 750'000;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    EXPECT_EQ(watch.Milliseconds(), 750);
}

TEST_F(VxStopWatchTest, StopWhileIdleMeasuresFromTheLastStartOrFromZero)
{
    // The start count is still 0 here, so 3'007'000 ticks read as 3 s and 7 ms.
    counter.now = 3'007'000;
    watch.Stop();
    EXPECT_EQ(watch.Seconds(), 3) << "never started: from counter value 0";
    EXPECT_EQ(watch.Milliseconds(), 7);

    watch.Start();
    counter.now += 1'000'000;
    watch.Stop();
    // A second Stop measures again from the same Start, and the two steps of one second add up to
    // 2 s.
    counter.now += 1'000'000;
    watch.Stop();
    EXPECT_EQ(watch.Seconds(), 2) << "again from the last Start";
    EXPECT_FALSE(watch.refreshTimer()->isActive());
}

TEST_F(VxStopWatchTest, StartLetsWaitingEventsRunBeforeTakingTheCount)
{
    counter.now = 100;
    // The queued call runs only when events are handled. The test handles none itself, so a
    // StartCount of 7'777 instead of 100 proves that Start did so before reading the counter.
    QMetaObject::invokeMethod(
        &watch, [this] { counter.now = 7'777; }, Qt::QueuedConnection);
    watch.Start();
    EXPECT_EQ(watch.StartCount(), 7'777);
}

TEST_F(VxStopWatchTest, TheCaptionNeverChanges)
{
    watch.Start();
    // 3'723.456 s, that is 1 h 2 min 3 s 456 ms, so the readings do move while the caption keeps
    // its zeros.
    counter.now += 3'723'456'000;
    watch.Refresh();
    watch.Stop();
    EXPECT_EQ(watch.Hours(), 1);
    EXPECT_EQ(watch.text(), Caption);
}

struct NoCounterCase {
    const char* what;
    DrivenCounter counter;
};

TEST(VxStopWatchWithoutCounter, EveryStartShowsTheNoticeAndTheReadingsStayZero)
{
    // The two rows fail in different ways: the first has a good rate but a failed query, the
    // second a successful query with rate 0. The array is not const because the counters are moved
    // during the test.
    NoCounterCase cases[] = {
        {"the query fails", DrivenCounter(TicksPerSecond, false)},
        {"the counter reports no tick rate", DrivenCounter(0)},
    };
    const QString notice =
        QStringLiteral("注意：procedure Start in VxStopWatch\r\n"
                       "この機種は高精度パフォーマンスカウンタがないため、VxStopWatchを使用できません。");
    for (NoCounterCase& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList messages;
        TVxStopWatch watch(c.counter, [&messages](const QString& text) { messages << text; });
        EXPECT_TRUE(watch.NoCounter());

        c.counter.now = 5'000'000;
        watch.Start();
        watch.Start();
        // The notice comes at every Start, not just the first, and is compared whole, with its CR
        // LF.
        EXPECT_EQ(messages, QStringList({notice, notice}));
        EXPECT_FALSE(watch.refreshTimer()->isActive());
        EXPECT_EQ(watch.StartCount(), 0);

        c.counter.now = 9'000'000;
        watch.Stop();
        EXPECT_EQ(watch.Seconds(), 0);
        EXPECT_EQ(watch.Milliseconds(), 0);
        EXPECT_EQ(watch.text(), Caption);
    }
}

} // namespace
