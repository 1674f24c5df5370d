// The small parts of the monitor core: the one-program lock and the
// receive time-out.
#include "monitor/InstanceLock.h"
#include "monitor/ReceiveTimeout.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

TEST(InstanceLock, OneProgramPerSettingsFileAndAnotherFileIsFree)
{
    TempDir temp;
    const std::string settings = temp.fileStd(QStringLiteral("press1.ini"));
    {
        const InstanceLock first(settings);
        EXPECT_TRUE(first.acquired());
        const InstanceLock second(settings);
        EXPECT_FALSE(second.acquired());
        EXPECT_TRUE(second.heldByAnother());
        EXPECT_EQ(second.error(), "another Quenmark already runs with the settings file " + settings);
        const InstanceLock other(temp.fileStd(QStringLiteral("press2.ini")));
        EXPECT_TRUE(other.acquired());
    }
    const InstanceLock afterwards(settings);
    EXPECT_TRUE(afterwards.acquired()) << "the lock ends with its holder";
}

TEST(InstanceLock, ALockFileThatCannotBeMadeDoesNotStopTheProgram)
{
    const InstanceLock lock("/nonexistent-folder/quenmark.ini");
    EXPECT_FALSE(lock.acquired());
    EXPECT_FALSE(lock.heldByAnother());
    EXPECT_NE(lock.error().find("/nonexistent-folder/quenmark.ini.lock"), std::string::npos);
}

namespace {

// A time-out of 100 ms on a precise timer, and how often it ran out.
class ReceiveTimeoutTest : public testing::Test {
protected:
    ReceiveTimeoutTest() { timer.setTimerType(Qt::PreciseTimer); }

    // Runs the event loop until `done`, or for the suite's safety limit.
    static bool RunUntil(const std::function<bool()>& done)
    {
        QElapsedTimer running;
        running.start();
        while (!done() && running.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    static constexpr std::chrono::milliseconds Length = 100ms;
    QTimer timer;
    int ranOut = 0;
    ReceiveTimeout timeout{timer, Length, [this] { ++ranOut; }};
};

TEST_F(ReceiveTimeoutTest, RunsOutOnceAfterItsLengthAndNeverWhenStopped)
{
    QElapsedTimer since;
    since.start();
    timeout.start();
    ASSERT_TRUE(RunUntil([this] { return ranOut > 0; }));
    EXPECT_GE(since.elapsed(), Length.count());
    EXPECT_FALSE(timeout.running());
    EXPECT_FALSE(timer.isActive());

    ranOut = 0;
    timeout.start();
    timeout.stop();
    EXPECT_TRUE(RunUntil([this] { return !timer.isActive(); })) << "a timer that ran out disarmed stops";
    EXPECT_EQ(ranOut, 0);
}

// At line rate every report starts and stops the time-out: the timer runs
// on meanwhile, and each start is timed from itself. The test sleeps where
// the timer must not run out: no event is handled meanwhile.
TEST_F(ReceiveTimeoutTest, StartsAfterStopsKeepTheRunningTimerAndAreTimedFromThemselves)
{
    timeout.start();
    const int remainingAtStart = timer.remainingTime();
    std::this_thread::sleep_for(Length / 5);
    for (int report = 0; report < 50; ++report) {
        timeout.stop();
        timeout.start();
    }
    EXPECT_LT(timer.remainingTime(), remainingAtStart) << "the timer was not started again";

    std::this_thread::sleep_for(Length / 2);
    timeout.stop();
    QElapsedTimer since;
    since.start();
    timeout.start();
    ASSERT_TRUE(RunUntil([this] { return ranOut > 0; }));
    EXPECT_EQ(ranOut, 1);
    EXPECT_GE(since.elapsed(), Length.count()) << "timed from the last start, not from the timer's";
    EXPECT_FALSE(timeout.running());
}

} // namespace
