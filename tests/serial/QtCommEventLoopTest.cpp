// The component with the Qt hand-over, on a QCoreApplication: notifications
// run on the thread of the application's event loop.
#include "support/PseudoTerminal.h"
#include "serial/Comm.h"
#include "serial/QtCommEventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The Qt loop, counting what the watch posts so a test knows a notification
// is queued in Qt.
class CountingQtLoop : public QtCommEventLoop {
public:
    using QtCommEventLoop::QtCommEventLoop;

    void post(std::function<void()> task) override
    {
        QtCommEventLoop::post(std::move(task));
        // Raised after the hand-over, so a test that reads 1 can rely on the task being in Qt's
        // queue already.
        ++posted;
    }

    // Atomic, so the count may be read on the test thread whichever thread posts.
    std::atomic<int> posted{0};
};

// Lets the Qt loop run until `done` holds or the safety limit passes.
template <typename Condition>
bool processEventsUntil(const Condition& done)
{
    const auto end = std::chrono::steady_clock::now() + SafetyLimit;
    // The condition is asked before the clock, so one that became true during the last round still
    // counts as success.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class QtCommEventLoopTest : public ::testing::Test {
protected:
    // Maps the test port number to the slave side of the pseudo-terminal, so opening the port
    // opens that terminal and the test plays the remote end through `line`.
    QtCommEventLoopTest()
    {
        PortDevices devices;
        devices.set(TestPort, line.slavePath());
        comm.setPortDevices(devices);
        comm.setPort(TestPort);
        comm.setFlowControls({});
    }

    static constexpr std::uint8_t TestPort = 210;
    PseudoTerminal line;
    QObject context;
    std::vector<std::string> reported;
    CountingQtLoop loop{&context, [this](const std::string& message) { reported.push_back(message); }};
    // Declared last on purpose: members are destroyed in reverse, so the component goes before the
    // loop it was given, and the loop before the context and the list its report callback writes
    // to.
    TComm comm{loop};
};

} // namespace

TEST_F(QtCommEventLoopTest, receiveHandlersRunOnTheQtThreadAndFindTheirBytes)
{
    std::string received;
    const auto owner = std::this_thread::get_id();
    comm.OnCommReceive = [&](TComm& sender, std::uint16_t size) {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        std::string bytes(size, '\0');
        EXPECT_EQ(sender.ReadData(bytes.data(), size), size);
        received += bytes;
    };
    comm.Open();
    line.send("hello, line");

    // The eleven bytes may arrive in more than one notification, so the handler appends and the
    // wait looks at the total.
    ASSERT_TRUE(processEventsUntil([&] { return received.size() >= 11; }));
    EXPECT_EQ(received, "hello, line");
}

TEST_F(QtCommEventLoopTest, aHandlerExceptionReachesTheReportAndNeverTheQtLoop)
{
    // Qt does not support exceptions passing through its event delivery, so this one has to be
    // caught before it gets there and handed to the report callback.
    comm.OnCommReceive = [](TComm&, std::uint16_t) { throw ECommError("handler failed"); };
    comm.Open();
    line.send("x");

    ASSERT_TRUE(processEventsUntil([&] { return !reported.empty(); }));
    EXPECT_EQ(reported.front(), "handler failed");
    EXPECT_TRUE(comm.Active());
}

TEST_F(QtCommEventLoopTest, writeDataLetsQueuedQtEventsRunWhileItWaits)
{
    comm.Open();
    bool ranMeanwhile = false;
    // Queued, so it cannot run on this line. The test never processes events itself, which leaves
    // SendString as the only place where the flag can be set.
    QMetaObject::invokeMethod(&context, [&] { ranMeanwhile = true; }, Qt::QueuedConnection);
    comm.SendString("w");
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(line.receive(1), "w");
}

TEST_F(QtCommEventLoopTest, aChangeOfMaskQueuedInQtIsDroppedWhenThePortClosesFirst)
{
    int events = 0;
    comm.OnCommEvent = [&](TComm&, TCommEventMask) { ++events; };
    comm.Open();
    comm.setEventMask({});
    // Makes sure a task really is waiting when the port closes; without it, a count of zero events
    // would prove nothing.
    ASSERT_EQ(loop.posted, 1);

    comm.Close();
    // Gives the queued task its turn now that the port is closed; it must end without calling the
    // handler.
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

TEST_F(QtCommEventLoopTest, aHandlerThatClosesThePortInsideItsNotificationLeavesAWorkingComponent)
{
    // The port's notifier ends inside its own notification.
    comm.OnCommReceive = [](TComm& sender, std::uint16_t) { sender.Close(); };
    comm.Open();
    line.send("bye");
    ASSERT_TRUE(processEventsUntil([&] { return !comm.IsOpen(); }));
    // Runs what the closing left queued before the port is opened again, so the second half starts
    // with nothing left over.
    QCoreApplication::processEvents();

    std::string received;
    comm.OnCommReceive = [&](TComm& sender, std::uint16_t size) {
        std::string bytes(size, '\0');
        sender.ReadData(bytes.data(), size);
        received += bytes;
    };
    comm.Open();
    line.send("again");
    ASSERT_TRUE(processEventsUntil([&] { return received.size() >= 5; }));
    EXPECT_EQ(received, "again");
}

TEST_F(QtCommEventLoopTest, aHandlerWaitingInWriteDataGetsNoSecondNotification)
{
    // `depth` goes up on entry and down on exit, so a notification nested inside another would
    // bring `deepest` to 2.
    int depth = 0, deepest = 0, notifications = 0;
    comm.OnCommReceive = [&](TComm& sender, std::uint16_t size) {
        ++notifications;
        deepest = std::max(deepest, ++depth);
        std::string bytes(size, '\0');
        sender.ReadData(bytes.data(), size);
        if (notifications == 1) {
            line.send("more");
            // The new bytes must be in the line before the write starts; only then could the Qt
            // loop, running during the write, be tempted into a second notification.
            ASSERT_TRUE(line.waitForInputQueued(4));
            sender.SendString("w");  // lets the Qt loop run while it waits
        }
        --depth;
    };
    comm.Open();
    line.send("first");
    // The notification for "more" is postponed, not lost: it comes once the first handler has
    // returned.
    ASSERT_TRUE(processEventsUntil([&] { return notifications >= 2; }));
    EXPECT_EQ(deepest, 1);
}
