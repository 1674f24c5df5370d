/*
 * Moves bytes between an opened TComm and the far end of a pseudo-terminal, checking content, size
 * limits, time-outs and failures. What line.send puts in is taken out by ReadData, and what
 * WriteData or SendString puts in is taken out by line.receive. Transfers run on the test thread,
 * and a write runs the loop's queued tasks while it waits, so such a task can change or close the
 * port in the middle of the call. The tests of a stalled write and a short read last at least
 * TComm::TransferTimeout.
 */
#include "CommOnPty.h"

#include <cerrno>
#include <chrono>
#include <string>

using CommTransfer = CommOnPty;
using std::chrono::steady_clock;

namespace {

std::string everyByteValue()
{
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

template <typename Call>
std::string commErrorOf(const Call& call)
{
    try {
        call();
    } catch (const ECommError& error) {
        return error.what();
    }
    return "nothing raised";
}

} // namespace

TEST_F(CommTransfer, everyByteValueCrossesTheLineUnchangedBothWays)
{
    comm.Open();
    const std::string bytes = everyByteValue();

    line.send(bytes);
    // With all 256 bytes queued first, the read does not depend on how fast they cross.
    ASSERT_TRUE(line.waitForInputQueued(256));
    EXPECT_EQ(readThroughComm(256), bytes);

    comm.WriteData(bytes.data(), 256);
    EXPECT_EQ(line.receive(256), bytes);

    // Line ends and flow characters too, with XON/XOFF off.
    const std::string controls = "\r\n\r\x11\x13\x03\x04\x1a\x7f\xff\x00";
    comm.SendString(controls);
    EXPECT_EQ(line.receive(controls.size()), controls);
}

TEST_F(CommTransfer, writeDataTakesOutQueueSizeBytesAndRefusesOneMore)
{
    comm.Open();
    // The limit follows the property even while the port is open: at 16, a block of 16 passes and
    // 17 is refused; at 4096 the same holds for 4097.
    for (const std::uint16_t queueSize : {std::uint16_t(16), std::uint16_t(4096)}) {
        SCOPED_TRACE(queueSize);
        comm.setOutQueueSize(queueSize);
        const std::string block(queueSize, 'q');
        comm.WriteData(block.data(), queueSize);
        EXPECT_EQ(line.receive(queueSize), block);

        const std::string tooLong(queueSize + 1u, 't');
        EXPECT_EQ(commErrorOf([&] { comm.WriteData(tooLong.data(), queueSize + 1); }),
                  "It is too long transmission data.");
        EXPECT_EQ(commErrorOf([&] { comm.SendString(tooLong); }), "It is too long transmission data.");
    }
    // A refused block must not be sent in part, so nothing may be left at the far end.
    EXPECT_EQ(line.receiveAvailable(), "");
}

TEST_F(CommTransfer, sendStringOfAnEmptyTextWritesNothingAndRaisesNothing)
{
    comm.Open();
    EXPECT_NO_THROW(comm.SendString(""));
    comm.SendString("after");
    EXPECT_EQ(line.receive(5), "after");
}

TEST_F(CommTransfer, writeDataLetsTheUserInterfaceRunWhileItWaits)
{
    comm.Open();
    bool ranMeanwhile = false;
    // The test itself runs no task, so the flag can become true only from within SendString.
    loop.post([&] { ranMeanwhile = true; });
    comm.SendString("x");
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(line.receive(1), "x");
}

TEST_F(CommTransfer, aPortClosedByTheUserInterfaceDuringTheWaitSendsNothing)
{
    comm.Open();
    loop.post([&] { comm.Close(); });
    // The port was open when the call began, so the state has to be checked again after the wait,
    // before anything is written.
    EXPECT_EQ(commErrorOf([&] { comm.SendString("never"); }), "Communication was not started");
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(line.receiveAvailable(), "");
}

TEST_F(CommTransfer, aStalledWriteEndsAfterTheWriteTimeOutAndGivesUpTheRest)
{
    // Nobody reads the far end: a pseudo-terminal takes some kilobytes, far
    // fewer than one block of this size.
    comm.setOutQueueSize(65535);
    comm.Open();
    const std::string block(comm.OutQueueSize(), 'w');
    const auto start = steady_clock::now();
    // Giving up raises nothing and WriteData returns no count here, so a caller is not told that
    // the rest was dropped.
    comm.WriteData(block.data(), static_cast<int>(block.size()));
    EXPECT_GE(steady_clock::now() - start, TComm::TransferTimeout);

    // What the line took arrives whole; the rest was given up.
    std::string arrived;
    for (std::string chunk; !(chunk = line.receiveAvailable()).empty();)
        arrived += chunk;
    EXPECT_GT(arrived.size(), 0u);
    EXPECT_LT(arrived.size(), block.size());
    EXPECT_EQ(arrived, std::string(arrived.size(), 'w'));

    // The drained line works again.
    comm.SendString("ok");
    EXPECT_EQ(line.receive(2), "ok");
}

TEST_F(CommTransfer, readDataReturnsTheBytesActuallyReadWhenTheReadTimeOutEnds)
{
    comm.Open();
    line.send("12345");
    ASSERT_TRUE(line.waitForInputQueued(5));

    // The filler shows how far the read wrote: 5 bytes arrive and the other 15 places must still
    // hold '#'.
    std::string buffer(20, '#');
    const auto start = steady_clock::now();
    const int count = comm.ReadData(buffer.data(), 20);
    EXPECT_GE(steady_clock::now() - start, TComm::TransferTimeout);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(buffer, "12345" + std::string(15, '#'));
}

TEST_F(CommTransfer, readDataOfWhatIsWaitingReturnsAtOnceWithThatCount)
{
    comm.Open();
    line.send("abcdef");
    ASSERT_TRUE(line.waitForInputQueued(6));
    EXPECT_EQ(readThroughComm(4), "abcd");
    // Four of the six bytes were taken; the other two must stay in the line's queue rather than be
    // read ahead and lost.
    EXPECT_EQ(line.inputQueued(), 2);
    // A count of zero touches no buffer, so null is allowed, and it must not consume the waiting
    // "ef".
    EXPECT_EQ(comm.ReadData(nullptr, 0), 0);
    EXPECT_EQ(readThroughComm(2), "ef");
}

TEST_F(CommTransfer, negativeCountsAreRefused)
{
    comm.Open();
    char buffer[1] = {};
    // A negative count is a caller's mistake, reported by a standard exception and not by the
    // component's own error types.
    EXPECT_THROW(comm.WriteData(buffer, -1), std::invalid_argument);
    EXPECT_THROW(comm.ReadData(buffer, -1), std::invalid_argument);
}

TEST_F(CommTransfer, transfersOnAHungUpLineRaiseReadWriteErrorsAndCloseStillWorks)
{
    comm.Open();
    line.closeMaster();
    char buffer[8] = {};

    try {
        comm.ReadData(buffer, 8);
        ADD_FAILURE() << "ReadData did not fail";
    } catch (const ECommReadWriteError& error) {
        // ErrorCode carries the system's errno, unlike the fixed -1 of a failed Open.
        EXPECT_EQ(error.ErrorCode, EIO);
        EXPECT_EQ(std::string(error.what()), "I/O ErrorCode = " + std::to_string(EIO));
    }
    EXPECT_THROW(comm.SendString("lost"), ECommReadWriteError);
    EXPECT_NO_THROW(comm.Close());
    EXPECT_FALSE(comm.IsOpen());
}
