// The loop's timers on a time the test moves.
#include "headless/TimerSchedule.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = TimerSchedule::Clock;
using Accuracy = TimerSchedule::Accuracy;

namespace {

// Tests the timer bookkeeping without a loop: the schedule is given the time with each call that
// needs it, so the tests add to now and nothing sleeps. A round asks dueAt for the ids, claims
// each with startFiring, and calls finishFiring once the event is delivered; fireDue plays such a
// round. The owners are made-up addresses that serve as keys, so nothing may dereference them.
// Further tests take the steps one by one to change the schedule in between, and the parameterised
// one covers how early a timer may fire.
QObject* const Owner = reinterpret_cast<QObject*>(0x1000);
QObject* const Other = reinterpret_cast<QObject*>(0x2000);

class TimerScheduleTest : public ::testing::Test {
protected:
    // Fires every due timer as the loop does; returns the ids fired.
    std::vector<int> fireDue()
    {
        std::vector<int> fired;
        for (int id : schedule.dueAt(now)) {
            // A null owner means the timer was removed since dueAt listed it, is still firing or
            // is not due, so it is skipped without a finishFiring.
            if (!schedule.startFiring(id, now))
                continue;
            fired.push_back(id);
            schedule.finishFiring(id);
        }
        return fired;
    }

    Clock::time_point now{};
    TimerSchedule schedule;
};

TEST_F(TimerScheduleTest, ATimerIsDueOnceItsIntervalHasPassedAndThenEveryInterval)
{
    schedule.add(1, 300ms, Accuracy::Precise, Owner, now);
    now += 299ms;
    EXPECT_TRUE(fireDue().empty());
    EXPECT_EQ(schedule.sleepFrom(now), 1ms);
    now += 1ms;
    EXPECT_EQ(fireDue(), std::vector<int>{1});
    // The next due time is counted on from the last, at 600 ms, which leaves the full 300.
    EXPECT_EQ(schedule.remaining(1, now), 300);
    now += 300ms;
    EXPECT_EQ(fireDue(), std::vector<int>{1});
}

TEST_F(TimerScheduleTest, DueTimersFireEarliestFirst)
{
    schedule.add(1, 50ms, Accuracy::Precise, Owner, now);
    schedule.add(2, 20ms, Accuracy::Precise, Owner, now);
    schedule.add(3, 90ms, Accuracy::Precise, Other, now);
    // At 60 ms the timers of 20 and 50 are due, in that order and not in the order they were
    // added; the one of 90 is not.
    now += 60ms;
    EXPECT_EQ(fireDue(), (std::vector<int>{2, 1}));
}

TEST_F(TimerScheduleTest, ATimerThatFellBehindFiresOnceAndGoesOnFromThen)
{
    schedule.add(1, 10ms, Accuracy::Precise, Owner, now);
    // Nine beats, at 10 to 90 ms, have passed, yet the timer fires once. The next is due at 105
    // and not at 100, so 10 ms remain and not 5.
    now += 95ms;
    EXPECT_EQ(fireDue(), std::vector<int>{1});
    EXPECT_TRUE(fireDue().empty());
    EXPECT_EQ(schedule.remaining(1, now), 10);
}

TEST_F(TimerScheduleTest, AZeroIntervalTimerFiresOncePerRound)
{
    schedule.add(1, 0ms, Accuracy::Precise, Owner, now);
    // Zero tells the loop not to block at all, unlike nullopt, which sets no limit.
    EXPECT_EQ(schedule.sleepFrom(now), 0ms);
    EXPECT_EQ(fireDue(), std::vector<int>{1});
    EXPECT_EQ(fireDue(), std::vector<int>{1});
}

TEST_F(TimerScheduleTest, SleepIsRoundedUpSoTheLoopNeverWakesEarly)
{
    schedule.add(1, 10ms, Accuracy::Precise, Owner, now);
    // Half a millisecond is left. Rounded down to 0, it would make the loop spin until the timer
    // is due.
    now += 9500us;
    EXPECT_EQ(schedule.sleepFrom(now), 1ms);
    EXPECT_EQ(schedule.remaining(1, now), 1);
}

TEST_F(TimerScheduleTest, NoTimerMeansNoTimeLimitOnSleep)
{
    EXPECT_EQ(schedule.sleepFrom(now), std::nullopt);
    // An unknown id gives -1, which cannot be confused with the 0 of a timer that is due.
    EXPECT_EQ(schedule.remaining(7, now), -1);
}

TEST_F(TimerScheduleTest, RemovedTimersNeverFire)
{
    schedule.add(1, 10ms, Accuracy::Precise, Owner, now);
    schedule.add(2, 10ms, Accuracy::Precise, Other, now);
    schedule.add(3, 10ms, Accuracy::Precise, Other, now);
    EXPECT_TRUE(schedule.remove(1));
    // The result tells whether anything was removed, so a second removal of the same id gives
    // false.
    EXPECT_FALSE(schedule.remove(1));
    // Takes out timers 2 and 3 in one call; timer 1 of the other owner was already gone.
    EXPECT_TRUE(schedule.removeAllOf(Other));
    EXPECT_FALSE(schedule.removeAllOf(Other));
    now += 20ms;
    EXPECT_TRUE(fireDue().empty());
    EXPECT_EQ(schedule.sleepFrom(now), std::nullopt);
}

TEST_F(TimerScheduleTest, ATimerStoppedByAnEarlierOneOfTheSameRoundDoesNotFire)
{
    schedule.add(1, 10ms, Accuracy::Precise, Owner, now);
    schedule.add(2, 20ms, Accuracy::Precise, Owner, now);
    now += 30ms;
    // The list is taken before any timer fires, as in the loop, so it still holds 2 after that
    // timer is removed. startFiring has to catch this.
    const std::vector<int> due = schedule.dueAt(now);
    ASSERT_EQ(due, (std::vector<int>{1, 2}));
    ASSERT_EQ(schedule.startFiring(1, now), Owner);
    schedule.remove(2);
    schedule.finishFiring(1);
    EXPECT_EQ(schedule.startFiring(2, now), nullptr);
}

TEST_F(TimerScheduleTest, AFiringTimerIsNeitherDueAgainNorWaitedForUntilItsEventIsDelivered)
{
    schedule.add(1, 0ms, Accuracy::Precise, Owner, now);
    ASSERT_EQ(schedule.startFiring(1, now), Owner);
    // A handler that runs the loop again meets the timer still firing.
    EXPECT_TRUE(schedule.dueAt(now).empty());
    EXPECT_EQ(schedule.startFiring(1, now), nullptr);
    // The only timer is in the middle of firing, so nothing limits the sleep. Counting it would
    // give 0 and keep a nested loop spinning.
    EXPECT_EQ(schedule.sleepFrom(now), std::nullopt);
    schedule.finishFiring(1);
    // Once finished, the zero interval makes it due again at the same moment.
    EXPECT_EQ(schedule.dueAt(now), std::vector<int>{1});
}

TEST_F(TimerScheduleTest, TheTimersOfAnObjectAreListedWithTheirIntervals)
{
    schedule.add(1, 10ms, Accuracy::Coarse, Owner, now);
    schedule.add(2, 20ms, Accuracy::Precise, Other, now);
    schedule.add(3, 30ms, Accuracy::VeryCoarse, Owner, now);
    // The result holds timers 1 and 3 in the order they were added; timer 2 belongs to the other
    // owner.
    const auto listed = schedule.timersOf(Owner);
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0]->id, 1);
    EXPECT_EQ(listed[0]->accuracy, Accuracy::Coarse);
    EXPECT_EQ(listed[1]->interval, 30ms);
}

// How early each kind of timer may fire when the loop is awake anyway.
struct EarlyCase {
    const char* name;
    Accuracy accuracy;
    std::chrono::milliseconds interval;
    // The largest lead allowed: at this distance the timer is due, and one millisecond sooner it
    // is not.
    std::chrono::milliseconds earliest;  // before the due time
};

class TimerScheduleEarlyTest : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(TimerScheduleEarlyTest, ATimerMayFireEarlyWithinItsAccuracyButTheLoopNeverSleepsLess)
{
    const EarlyCase& c = GetParam();
    TimerSchedule schedule;
    Clock::time_point now{};
    schedule.add(1, c.interval, c.accuracy, Owner, now);
    const Clock::time_point due = now + c.interval;
    EXPECT_TRUE(schedule.dueAt(due - c.earliest - 1ms).empty());
    // startFiring checks the time itself and does not rely on the caller having asked dueAt.
    EXPECT_EQ(schedule.startFiring(1, due - c.earliest - 1ms), nullptr);
    // Woken by something else within the accuracy, the timer comes along.
    EXPECT_EQ(schedule.dueAt(due - c.earliest), std::vector<int>{1});
    // Asleep, the loop still waits until the due time itself.
    EXPECT_EQ(schedule.sleepFrom(due - c.earliest), c.earliest);
    // Fires at the earliest moment allowed. A coarse timer of 1000 ms fires at 950, and its next
    // due time is 2000 and not 1950, so from 1000 the loop sleeps the full 1000.
    ASSERT_EQ(schedule.startFiring(1, due - c.earliest), Owner);
    schedule.finishFiring(1);
    // Fired early, it keeps its beat instead of drifting.
    EXPECT_EQ(schedule.sleepFrom(due), c.interval);
}

// Coarse allows a twentieth of the interval: 1000 / 20 = 50 and 300 / 20 = 15. The very coarse
// cases allow 500 ms at 5000, but at 400 just half the interval, 200.
INSTANTIATE_TEST_SUITE_P(Accuracies, TimerScheduleEarlyTest,
                         ::testing::Values(EarlyCase{"PreciseNever", Accuracy::Precise, 1000ms, 0ms},
                                           EarlyCase{"CoarseByATwentieth", Accuracy::Coarse, 1000ms, 50ms},
                                           EarlyCase{"CoarseShortByATwentiethOfIt", Accuracy::Coarse, 300ms, 15ms},
                                           EarlyCase{"VeryCoarseByHalfASecond", Accuracy::VeryCoarse, 5000ms, 500ms},
                                           EarlyCase{"VeryCoarseShortByHalfItsInterval", Accuracy::VeryCoarse, 400ms,
                                                     200ms}),
                         [](const ::testing::TestParamInfo<EarlyCase>& info) { return std::string(info.param.name); });

} // namespace
