// The headless event loop under the Qt objects the recorder uses: queued
// calls, timers and socket notifiers, on real pipes.
#include "headless/HeadlessEventDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A pipe whose reading end the loop watches.
class Pipe {
public:
    // O_NONBLOCK is what lets drain end: a read from the emptied pipe fails at once where it would
    // otherwise block the test.
    Pipe()
    {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("cannot make a pipe");
    }
    ~Pipe()
    {
        closeReadEnd();
        close(fds_[1]);
    }
    int readEnd() const { return fds_[0]; }
    // The negation and cast discard write's result without an unused-result warning.
    void fill() { (void)!write(fds_[1], "x", 1); }
    void drain()
    {
        char bytes[64];
        while (read(fds_[0], bytes, sizeof bytes) > 0) {
        }
    }
    // The -1 marks the end as closed, so the destructor can call this again without closing a
    // descriptor number that has since been reused.
    void closeReadEnd()
    {
        if (fds_[0] >= 0)
            close(fds_[0]);
        fds_[0] = -1;
    }

private:
    int fds_[2];
};

// Runs the loop until it is told to quit; a timer ends a test that would
// otherwise hang.
void RunLoop()
{
    QTimer safety;
    safety.setSingleShot(true);
    // ADD_FAILURE records the failure without leaving the lambda, so the exit after it still ends
    // the loop.
    QObject::connect(&safety, &QTimer::timeout, [] {
        ADD_FAILURE() << "the loop did not end by itself";
        QCoreApplication::exit(1);
    });
    safety.start(10s);
    QCoreApplication::exec();
}

TEST(HeadlessEventDispatcherTest, IsTheLoopOfTheMainThread)
{
    // Without this check, the tests below could run on Qt's own dispatcher unnoticed.
    EXPECT_NE(dynamic_cast<HeadlessEventDispatcher*>(QAbstractEventDispatcher::instance()), nullptr);
}

TEST(HeadlessEventDispatcherTest, ACallQueuedFromAnotherThreadWakesTheSleepingLoop)
{
    QObject context;
    bool ran = false;
    std::thread poster([&] {
        // Gives the main thread time to enter the loop and fall asleep, so the queued call has to
        // wake it.
        std::this_thread::sleep_for(20ms);
        // The call runs in the thread context lives in, the main one, so ran is written and read
        // by the same thread.
        QMetaObject::invokeMethod(&context, [&] {
            ran = true;
            QCoreApplication::exit(0);
        }, Qt::QueuedConnection);
    });
    RunLoop();
    poster.join();
    EXPECT_TRUE(ran);
}

TEST(HeadlessEventDispatcherTest, TimersFireInOrderAndARepeatingOneKeepsFiring)
{
    std::vector<std::string> fired;
    QTimer repeating;
    repeating.setInterval(5ms);
    QObject::connect(&repeating, &QTimer::timeout, [&] {
        fired.push_back("repeat");
        // Quitting at the third repeat fixes the expected list at four entries, with the 1 ms
        // single shot ahead of the first 5 ms beat.
        if (std::count(fired.begin(), fired.end(), "repeat") == 3)
            QCoreApplication::exit(0);
    });
    QTimer::singleShot(1ms, [&] { fired.push_back("once"); });
    repeating.start();
    RunLoop();
    EXPECT_EQ(fired, (std::vector<std::string>{"once", "repeat", "repeat", "repeat"}));
    // Leaving the loop must not stop the timer. A remaining time of -1 would mean that it is
    // inactive.
    EXPECT_TRUE(repeating.isActive());
    EXPECT_GE(repeating.remainingTime(), 0);
}

TEST(HeadlessEventDispatcherTest, ATimerStoppedInsideAnotherTimersHandlerNeverFires)
{
    QTimer first;
    QTimer second;
    first.setSingleShot(true);
    second.setSingleShot(true);
    bool secondFired = false;
    // By the time this runs, the second timer is already due in the same round, so stopping it
    // must also take back a firing that was about to happen.
    QObject::connect(&first, &QTimer::timeout, [&] { second.stop(); });
    QObject::connect(&second, &QTimer::timeout, [&] { secondFired = true; });
    first.start(1ms);
    second.start(2ms);
    std::this_thread::sleep_for(5ms);  // both are due by the next round
    // Keeps the loop going well past the second timer's due time, so a late firing would be caught
    // too.
    QTimer::singleShot(20ms, [] { QCoreApplication::exit(0); });
    RunLoop();
    EXPECT_FALSE(secondFired);
}

TEST(HeadlessEventDispatcherTest, ATimerIsNotFiredAgainByALoopRunInsideItsOwnHandler)
{
    QTimer timer;
    // With a zero interval the timer is due again at once, so the nested processEvents would
    // re-enter the handler and raise depth to 2 if a firing timer were not held back.
    timer.setInterval(0ms);
    int depth = 0;
    int deepest = 0;
    int fired = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++fired;
        ++depth;
        deepest = std::max(deepest, depth);
        // Only the first firing nests; the later ones show that the timer goes on afterwards.
        if (fired == 1)
            QCoreApplication::processEvents();
        --depth;
        if (fired == 3)
            QCoreApplication::exit(0);
    });
    timer.start();
    RunLoop();
    EXPECT_EQ(deepest, 1);
}

TEST(HeadlessEventDispatcherTest, AReadableDescriptorIsToldUntilItIsReadOrItsNotifierDisabled)
{
    Pipe pipe;
    QSocketNotifier notifier(pipe.readEnd(), QSocketNotifier::Read);
    int told = 0;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { ++told; });
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    pipe.fill();
    QCoreApplication::processEvents();
    // The byte is still unread, so the second round tells the notifier again and the count reaches
    // 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 2);  // level-triggered, as Qt's own loop
    notifier.setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 2);
    notifier.setEnabled(true);
    // Drained before the next round, so the enabled notifier has nothing to report and the count
    // stays at 2.
    pipe.drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 2);
}

TEST(HeadlessEventDispatcherTest, ANotifierDeletedByAnEarlierHandlerOfTheSameRoundIsNotTold)
{
    Pipe first;
    Pipe second;
    QSocketNotifier firstNotifier(first.readEnd(), QSocketNotifier::Read);
    auto secondNotifier = std::make_unique<QSocketNotifier>(second.readEnd(), QSocketNotifier::Read);
    bool secondTold = false;
    QObject::connect(&firstNotifier, &QSocketNotifier::activated, [&] {
        first.drain();
        // Destroys the second notifier while its own pipe is readable in the same round. Telling
        // it afterwards would use a deleted object, which is why the loop must check again before
        // each delivery.
        secondNotifier.reset();
    });
    QObject::connect(secondNotifier.get(), &QSocketNotifier::activated, [&] { secondTold = true; });
    // Both pipes are filled before a single round, and the test relies on the first notifier being
    // told first.
    first.fill();
    second.fill();
    QCoreApplication::processEvents();
    EXPECT_EQ(secondNotifier, nullptr);
    EXPECT_FALSE(secondTold);
}

TEST(HeadlessEventDispatcherTest, ADescriptorClosedUnderItsNotifierIsNoLongerWatched)
{
    Pipe pipe;
    QSocketNotifier notifier(pipe.readEnd(), QSocketNotifier::Read);
    // The notifier is still enabled on a number that is no longer open; one round is expected to
    // switch it off.
    pipe.closeReadEnd();
    QCoreApplication::processEvents();
    EXPECT_FALSE(notifier.isEnabled());
}

TEST(HeadlessEventDispatcherTest, AHungUpWriterIsToldToTheReader)
{
    // Plain descriptors here, because Pipe has no way to close its writing end alone.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    bool told = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { told = true; });
    // No byte was written, so the reader has only the end of file to learn of. Reading would
    // return 0, and a notifier left untold would wait forever.
    close(fds[1]);
    QCoreApplication::processEvents();
    EXPECT_TRUE(told);
    close(fds[0]);
}

TEST(HeadlessEventDispatcherTest, ExitFromAHandlerEndsTheLoopThatIsWaiting)
{
    Pipe pipe;
    QSocketNotifier notifier(pipe.readEnd(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        pipe.drain();
        QCoreApplication::exit(7);
    });
    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        pipe.fill();
    });
    // RunLoop drops the value exec returns, so this test has its own safety timer. Its code 1
    // differs from the handler's 7 and shows which of them ended the loop.
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(10s);
    EXPECT_EQ(QCoreApplication::exec(), 7);
    writer.join();
}

} // namespace
