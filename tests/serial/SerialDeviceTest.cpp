// The device's look-ahead on a real pseudo-terminal: bytes taken ahead are
// counted as waiting and read before the line's own, in their order, and go
// with a purge or a close.
#include "support/PseudoTerminal.h"
#include "serial/CommErrors.h"
#include "serial/SerialDevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

class SerialDeviceLookAhead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(device.open(line.slavePath()), 0); }

    std::string read(int count, std::chrono::milliseconds timeout = 0ms)
    {
        std::string bytes(static_cast<std::size_t>(count), '\0');
        bytes.resize(static_cast<std::size_t>(device.read(bytes.data(), count, timeout)));
        return bytes;
    }

    // Sends `bytes` and takes them ahead once they are all in the line.
    int sendAndReadAhead(const std::string& bytes)
    {
        line.send(bytes);
        EXPECT_TRUE(line.waitForInputQueued(static_cast<int>(bytes.size())));
        return device.readAhead();
    }

    PseudoTerminal line;
    SerialDevice device;
};

TEST_F(SerialDeviceLookAhead, bytesTakenAheadAreCountedAndReadFirstInTheirOrder)
{
    EXPECT_EQ(sendAndReadAhead("abc"), 3);
    EXPECT_EQ(line.inputQueued(), 0);
    line.send("de");
    ASSERT_TRUE(line.waitForInputQueued(2));
    EXPECT_EQ(device.inputWaiting(), 5);

    // Part of the look-ahead, then the rest of it with the line's bytes.
    EXPECT_EQ(read(2), "ab");
    EXPECT_EQ(device.inputWaiting(), 3);
    EXPECT_EQ(read(3), "cde");
    EXPECT_EQ(device.inputWaiting(), 0);
}

TEST_F(SerialDeviceLookAhead, aReadBeyondTheLookAheadWaitsForTheLineAsAnyRead)
{
    EXPECT_EQ(sendAndReadAhead("xy"), 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read(4, 50ms), "xy");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST_F(SerialDeviceLookAhead, anEmptyLineGivesNothingAndAHungUpLineAnError)
{
    EXPECT_EQ(device.readAhead(), 0);
    line.closeMaster();
    EXPECT_EQ(device.readAhead(), -EIO);
}

TEST_F(SerialDeviceLookAhead, bytesHeldWhenTheLineHangsUpAreStillRead)
{
    EXPECT_EQ(sendAndReadAhead("last"), 4);
    line.closeMaster();
    EXPECT_EQ(device.readAhead(), -EIO);
    EXPECT_EQ(read(4), "last");
    EXPECT_THROW(read(1), ECommReadWriteError);
}

TEST_F(SerialDeviceLookAhead, aPurgeOrACloseDropsWhatWasTakenAhead)
{
    EXPECT_EQ(sendAndReadAhead("stale"), 5);
    device.purge();
    EXPECT_EQ(device.inputWaiting(), 0);

    EXPECT_EQ(sendAndReadAhead("old"), 3);
    device.close();
    ASSERT_EQ(device.open(line.slavePath()), 0);
    EXPECT_EQ(device.inputWaiting(), 0);
    EXPECT_EQ(sendAndReadAhead("new"), 3);
    EXPECT_EQ(read(3), "new");
}

TEST_F(SerialDeviceLookAhead, aFullLookAheadTakesNoMoreUntilItIsRead)
{
    const std::string block(4096, 'b');
    line.send(block + "tail");
    // The line hands its bytes over in parts.
    int held = 0;
    const auto giveUp = std::chrono::steady_clock::now() + SafetyLimit;
    while (held < 4096 && std::chrono::steady_clock::now() < giveUp) {
        held = device.readAhead();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(held, 4096);
    ASSERT_TRUE(line.waitForInputQueued(4));
    EXPECT_EQ(device.readAhead(), 4096);
    EXPECT_EQ(device.inputWaiting(), 4100);
    EXPECT_EQ(read(4096), block);
    EXPECT_EQ(device.readAhead(), 4);
    EXPECT_EQ(read(4), "tail");
}

} // namespace
