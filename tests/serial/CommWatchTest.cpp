/*
 * Checks how arriving bytes, an empty output queue and a hang-up become calls of the application's
 * handlers. Open starts a watch that waits on the line away from the owner's thread; on a wake-up
 * it queues a task in the loop, and the handler runs when the test thread runs that task. Until
 * then the watch does not look at the line again, so at most one count is under way. Tests
 * therefore alternate between acting on the far end and running the loop. The choice of notice is
 * a plain function of wake-up and mask, tested without a line.
 */
#include "CommOnPty.h"
#include "serial/CommWatch.h"

#include <chrono>
#include <ctime>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// CPU time of the whole test program, all threads.
std::chrono::microseconds processCpuTime()
{
    // std::clock counts processor time, so sleeping or blocked threads add nothing to it. Where
    // CLOCKS_PER_SEC is 1,000,000, as POSIX requires, the factor is 1.
    return std::chrono::microseconds(std::clock() * (1'000'000 / CLOCKS_PER_SEC));
}

} // namespace

TEST(CommWatchNotice, oneNotificationPerWakeUpLostFirstThenReceiveOverTransmit)
{
    const TCommEventMask both{evRxchar, evTxempty};
    // Lost wins over everything and ignores the mask. Next comes Receive, then Transmit, each only
    // if its event is in the mask. A wake-up with both bytes and an empty queue yields Receive
    // alone.
    const struct {
        const char* what;
        TWatchWakeup wakeup;
        TCommEventMask mask;
        TWatchNotice expected;
    } cases[] = {
        {"bytes", {.portReadable = true}, both, TWatchNotice::Receive},
        {"bytes and empty queue", {.portReadable = true, .portWritable = true}, both, TWatchNotice::Receive},
        {"empty queue", {.portWritable = true}, both, TWatchNotice::Transmit},
        {"empty queue outside the mask", {.portWritable = true}, {evRxchar}, TWatchNotice::None},
        {"bytes outside the mask", {.portReadable = true}, {evTxempty}, TWatchNotice::None},
        {"bytes under an empty mask", {.portReadable = true}, {}, TWatchNotice::None},
        {"hang-up", {.portReadable = true, .portHungUp = true}, both, TWatchNotice::Lost},
        {"hang-up under an empty mask", {.portHungUp = true}, {}, TWatchNotice::Lost},
        {"nothing", {}, both, TWatchNotice::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(noticeFor(c.wakeup, c.mask), c.expected);
    }
}

// Adds a recording receive handler and two ways to drive the loop: by number of notifications, or
// by number of bytes when their split is left to timing.
class CommWatch : public CommOnPty {
protected:
    // The receive handler of the application: takes exactly Size bytes.
    void takeEveryNotifiedByte()
    {
        comm.OnCommReceive = [this](TComm& sender, std::uint16_t size) {
            EXPECT_EQ(&sender, &comm);
            EXPECT_EQ(std::this_thread::get_id(), owner);
            sizes.push_back(size);
            // Asking for exactly size bytes tests the count: if it were too high, the read would
            // time out and return fewer, which the next check catches.
            const std::string bytes = readThroughComm(size);
            EXPECT_EQ(bytes.size(), size) << "the notified bytes were not all waiting";
            received += bytes;
        };
    }

    // Runs the loop until `count` receive notifications came. A wake-up
    // may bring none (the watch found no new bytes), so tasks are not
    // counted.
    void runUntilNotified(std::size_t count)
    {
        while (sizes.size() < count)
            ASSERT_TRUE(loop.runNext()) << "no notification " << count;
    }

    // Runs notifications until `count` bytes were received.
    void runUntilReceived(std::size_t count)
    {
        // Bytes sent together may be told of in one notification or several, so the loop ends on
        // the total received.
        while (received.size() < count)
            ASSERT_TRUE(loop.runNext()) << "no notification for " << count - received.size() << " bytes";
    }

    // Taken while the fixture is built on the test thread, for comparison inside the handler.
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<std::uint16_t> sizes;
    std::string received;
};

TEST_F(CommWatch, aReceiveNotificationOnTheOwnersThreadCountsTheBytesWaiting)
{
    takeEveryNotifiedByte();
    comm.Open();
    line.send("0123456789");
    runUntilReceived(10);

    EXPECT_EQ(received, "0123456789");
    // The split is free, say 4 and then 6, but the parts must add up to 10 and none may be zero.
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0), 10);
    for (const auto size : sizes)
        EXPECT_GT(size, 0);
}

TEST_F(CommWatch, openWatchesForReceivedBytesWhateverEventMaskHolds)
{
    takeEveryNotifiedByte();
    // Set before Open, this mask does not hold back received bytes; a mask set on an open port
    // does, as a later test shows.
    comm.setEventMask({evTxempty});
    comm.Open();
    line.send("r");
    runUntilReceived(1);
    EXPECT_EQ(sizes, std::vector<std::uint16_t>{1});
}

TEST_F(CommWatch, bytesArrivingWhileAHandlerRunsAreCountedWholeByTheNextNotification)
{
    bool first = true;
    comm.OnCommReceive = [&](TComm&, std::uint16_t size) {
        sizes.push_back(size);
        if (first) {
            first = false;
            line.send("later!!");
            // The byte told of may already wait in the port's look-ahead.
            ASSERT_TRUE(line.waitForInputQueued(7));
            // The watch must not look at the line while this handler runs.
            EXPECT_FALSE(loop.waitForTask(100ms));
        }
        // size is still 1 here, so this takes "F" alone and leaves the seven later bytes to the
        // next notification.
        received += readThroughComm(size);
    };
    comm.Open();
    line.send("F");
    runUntilReceived(8);

    EXPECT_EQ(received, "Flater!!");
    EXPECT_EQ(sizes, (std::vector<std::uint16_t>{1, 7}));
    // Neither handler call may leave a further task behind, such as a second count of the same
    // seven bytes.
    EXPECT_EQ(loop.queued(), 0u);
}

TEST_F(CommWatch, aStreamOfReportsIsNotifiedWithoutDoubledStaleOrLostCounts)
{
    takeEveryNotifiedByte();
    comm.Open();
    std::string stream;
    // Forty reports of 28 letters and a line end make 40 * 29 = 1160 bytes.
    for (int report = 0; report < 40; ++report)
        stream += std::string(28, static_cast<char>('A' + report % 26)) + '\n';

    // Sending from a second thread with short pauses lets bytes arrive before, during and after
    // handler calls.
    std::thread farEnd([&] {
        for (std::size_t at = 0; at < stream.size(); at += 29) {
            line.send(stream.substr(at, 29));
            std::this_thread::sleep_for(1ms);
        }
    });
    runUntilReceived(stream.size());
    farEnd.join();

    EXPECT_EQ(received, stream);
    // A doubled or stale count would push the sum above 1160 and a lost one would leave it below;
    // the number of notifications is not fixed.
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}), stream.size());
}

TEST_F(CommWatch, bytesLeftUnreadAreCountedAgainWhenTheNextByteArrives)
{
    comm.OnCommReceive = [&](TComm&, std::uint16_t size) {
        sizes.push_back(size);
        // The first call leaves "a" unread, so the arrival of "b" must be told as 2, not 1.
        if (sizes.size() > 1)
            received += readThroughComm(size);
    };
    comm.Open();
    line.send("a");
    // Waits for the first notification before sending "b"; otherwise both bytes could be counted
    // together in the first one.
    runUntilNotified(1);
    line.send("b");
    runUntilReceived(2);
    // Once all is read, a byte is told of alone again.
    line.send("c");
    runUntilReceived(3);

    EXPECT_EQ(received, "abc");
    EXPECT_EQ(sizes, (std::vector<std::uint16_t>{1, 2, 1}));
}

TEST_F(CommWatch, aMaskWithoutRxcharStopsReceiveNotificationsUntilRxcharIsBack)
{
    takeEveryNotifiedByte();
    std::vector<TCommEventMask> events;
    comm.OnCommEvent = [&](TComm&, TCommEventMask mask) { events.push_back(mask); };
    comm.Open();

    comm.setEventMask({});
    // A change of mask on an open port is itself reported through the loop, as an OnCommEvent with
    // the new mask.
    ASSERT_TRUE(loop.runNext());
    EXPECT_EQ(events, std::vector<TCommEventMask>{TCommEventMask{}});

    line.send("12345");
    ASSERT_TRUE(line.waitForInputQueued(5));
    // The port's wake-up comes, but makes no notification.
    ASSERT_TRUE(loop.runNext());
    EXPECT_TRUE(sizes.empty());

    comm.setEventMask({evRxchar});
    // The change of mask may also wake the port's watch, which finds no
    // new bytes.
    while (events.size() < 2)
        ASSERT_TRUE(loop.runNext());
    EXPECT_EQ(events.back(), TCommEventMask{evRxchar});
    // Bringing evRxchar back does not announce the five bytes already waiting; that takes a new
    // arrival.
    EXPECT_TRUE(sizes.empty());

    // Bytes that came meanwhile are counted with the next one.
    line.send("6");
    runUntilReceived(6);
    // One notification covers the five held-back bytes and the new one: 5 + 1 = 6.
    EXPECT_EQ(sizes, std::vector<std::uint16_t>{6});
    EXPECT_EQ(received, "123456");
}

TEST_F(CommWatch, anEmptyOutputQueueIsNotifiedUnderTxempty)
{
    std::vector<std::uint16_t> transmitted;
    comm.OnCommTransmit = [&](TComm&, std::uint16_t size) { transmitted.push_back(size); };
    comm.Open();
    comm.setEventMask({evTxempty});
    ASSERT_TRUE(loop.runNext()); // the change of mask
    ASSERT_TRUE(loop.runNext());
    // The size given is 0, the number of bytes still waiting to go out.
    EXPECT_EQ(transmitted, std::vector<std::uint16_t>{0});
}

TEST_F(CommWatch, closeWithANotificationInFlightReturnsAndTheNotificationIsDropped)
{
    int receives = 0;
    int events = 0;
    comm.OnCommReceive = [&](TComm&, std::uint16_t) { ++receives; };
    comm.OnCommEvent = [&](TComm&, TCommEventMask) { ++events; };
    comm.Open();
    line.send("x");
    // Waits until the notification is queued but does not run it, which is the state Close has to
    // cope with.
    ASSERT_TRUE(loop.waitForTask(SafetyLimit));

    // The watch waits for this notification to run; Close must not wait for it.
    comm.Close();
    EXPECT_FALSE(comm.Active());
    // A new opening does not revive the old count either.
    comm.Open();
    // Runs everything left in the loop; a task from the first opening must find that it is out of
    // date, although the port is open again.
    while (loop.runOne()) {
    }
    EXPECT_EQ(receives, 0);
    EXPECT_EQ(events, 0);

    takeEveryNotifiedByte();
    line.send("y");
    runUntilReceived(1);
    // Only "y" may appear: the "x" left unread before Close does not come back with the new
    // opening.
    EXPECT_EQ(received, "y");
}

TEST_F(CommWatch, aHandlerThatClosesThePortEndsTheWatch)
{
    // Close is called from within the very notification the watch is waiting for, so it must not
    // wait for that handler to finish.
    comm.OnCommReceive = [&](TComm& sender, std::uint16_t) { sender.Close(); };
    comm.Open();
    line.send("close");
    ASSERT_TRUE(loop.runNext());

    EXPECT_FALSE(comm.IsOpen());
    EXPECT_FALSE(comm.Active());
    EXPECT_EQ(loop.queued(), 0u);

    takeEveryNotifiedByte();
    comm.Open();
    line.send("again");
    runUntilReceived(5);
    // The five bytes of "close" were never read, yet they must not be delivered after the port is
    // opened again.
    EXPECT_EQ(received, "again");
}

TEST_F(CommWatch, aHandlerExceptionGoesToTheExceptionReportAndTheWatchGoesOn)
{
    int calls = 0;
    comm.OnCommReceive = [&](TComm&, std::uint16_t size) {
        sizes.push_back(size);
        // Two kinds of exception are tried: one with a message, and below a plain int, which has
        // none. Both calls record their size first and leave their bytes unread.
        if (++calls == 1)
            throw ECommError("handler failed");
        if (calls == 2)
            throw 42;
        received += readThroughComm(size);
    };
    comm.Open();
    line.send("a");
    runUntilNotified(1);
    line.send("b");
    runUntilNotified(2);
    line.send("c");
    runUntilReceived(3);

    ASSERT_EQ(loop.exceptions.size(), 2u);
    EXPECT_EQ(loop.exceptions[0], "handler failed");
    // An int carries no text, so the report must supply some words of its own.
    EXPECT_FALSE(loop.exceptions[1].empty());
    // The bytes the failing handlers left are counted again.
    EXPECT_EQ(sizes, (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_EQ(received, "abc");
}

TEST_F(CommWatch, aLineThatHangsUpIsReportedOnceWithoutSpinningAndCloseStillWorks)
{
    int lost = 0;
    int receives = 0;
    comm.OnCommLost = [&](TComm& sender) {
        EXPECT_EQ(&sender, &comm);
        ++lost;
    };
    comm.OnCommReceive = [&](TComm&, std::uint16_t) { ++receives; };
    comm.Open();

    line.closeMaster();
    // One run of the loop must be enough to deliver the loss, and the checks below allow no second
    // report.
    ASSERT_TRUE(loop.runNext());
    EXPECT_EQ(lost, 1);

    // A watch that kept waking on the dead line would burn these 300 ms.
    const auto before = processCpuTime();
    std::this_thread::sleep_for(300ms);
    // A thread spinning through the pause would use about 300 ms of processor time; 50 ms leaves
    // room for ordinary overhead.
    EXPECT_LT(processCpuTime() - before, 50ms);
    EXPECT_EQ(loop.queued(), 0u);

    // Losing the line does not close the component; that is left to the owner, and Close must not
    // report the loss again.
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_NO_THROW(comm.Close());
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(receives, 0);
}

TEST_F(CommWatch, anIdleWatchBlocksInsteadOfSpinning)
{
    comm.Open();
    const auto before = processCpuTime();
    std::this_thread::sleep_for(300ms);
    // The same measure on a healthy, silent line: waiting for bytes must cost almost no processor
    // time and queue no task.
    EXPECT_LT(processCpuTime() - before, 50ms);
    EXPECT_EQ(loop.queued(), 0u);
}
