/*
 * Checks what TComm does without a working line: its defaults, stored assignments, port-to-path
 * mapping, and its refusals to open or transfer. The numeric values of the enumerations and sets,
 * the speed table and the exception messages are pinned beside them. A test that needs a component
 * builds its own together with its own loop, so no state passes from one test to another. No port
 * is opened successfully here, so control stays on the test thread, and failures come back as
 * exceptions from the call itself.
 */
#include "TestCommEventLoop.h"
#include "serial/BaudTable.h"
#include "serial/Comm.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

TEST(CommProperties, aNewComponentHoldsTheDefaultsAndIsClosed)
{
    // Declared before the component that is built on it, so that it is destroyed after it.
    TestCommEventLoop loop;
    TComm comm(loop);

    EXPECT_EQ(comm.Port(), 1);
    EXPECT_EQ(comm.BaudRate(), 9600);
    EXPECT_EQ(comm.BaudRateUserDefined(), 9600);
    EXPECT_EQ(comm.ParityBits(), cpbNone);
    EXPECT_EQ(comm.byteSize(), cbs8);
    EXPECT_EQ(comm.StopBits(), csb1);
    EXPECT_EQ(comm.FlowControls(), TCommFlowControls{cfcRtsCts});
    EXPECT_EQ(comm.InQueueSize(), 4096);
    EXPECT_EQ(comm.OutQueueSize(), 4096);
    EXPECT_EQ(comm.ReceiveNotifySize(), 3072);
    EXPECT_EQ(comm.SendNotifySize(), 1024);
    // An empty mask does not silence received bytes after Open; the watch tests open with this
    // default and are still notified.
    EXPECT_TRUE(comm.EventMask().empty());
    EXPECT_FALSE(comm.OnCommEvent);
    EXPECT_FALSE(comm.OnCommReceive);
    EXPECT_FALSE(comm.OnCommTransmit);
    EXPECT_FALSE(comm.OnCommLost);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_FALSE(comm.Active());
}

TEST(CommProperties, enumerationsCountFromZeroAndSetsHoldMemberNAtBitN)
{
    EXPECT_EQ(cpbSpace, 4);
    EXPECT_EQ(cbs8, 4);
    EXPECT_EQ(csb2, 2);
    EXPECT_EQ(sizeof(TCommParityBits), 1u);
    // Three members fill bits 0, 1 and 2, so 1 + 2 + 4 gives 0x07; cfcXonXoff, with value 2, is 1
    // << 2 = 0x04 alone.
    EXPECT_EQ((TCommFlowControls{cfcDtrDsr, cfcRtsCts, cfcXonXoff}.bits()), 0x07);
    EXPECT_EQ(TCommFlowControls{cfcXonXoff}.bits(), 0x04);

    // A member's bit is 1 shifted by its position: evRxchar at 0 gives 0x0001, evRingte at 13
    // gives 0x2000. Inserting a member in the middle would move the bits of those after it.
    const struct {
        TCommEvents event;
        std::uint16_t bit;
    } events[] = {
        {evRxchar, 0x0001}, {evRxflag, 0x0002}, {evTxempty, 0x0004}, {evCts, 0x0008},   {svDsr, 0x0010},
        {evRlsd, 0x0020},   {evBreak, 0x0040},  {evErr, 0x0080},     {evRing, 0x0100},  {evPerr, 0x0200},
        {evCtss, 0x0400},   {evDsrs, 0x0800},   {evRlsds, 0x1000},   {evRingte, 0x2000},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(int(e.event));
        EXPECT_EQ(TCommEventMask{e.event}.bits(), e.bit);
        EXPECT_TRUE(TCommEventMask::fromBits(e.bit).contains(e.event));
    }
    // The mask starts as 0x0001 + 0x0004 = 0x0005; taking out evRxchar must leave 0x0004 and not
    // touch the other bit.
    TCommEventMask mask{evRxchar, evTxempty};
    mask.exclude(evRxchar);
    EXPECT_EQ(mask, TCommEventMask{evTxempty});
}

TEST(CommProperties, baudTableNamesEachSpeedRightAlignedAndEndsWithTheUserDefinedRow)
{
    // The number is padded to six places before "bps", so 110 gets three spaces and 128000 none.
    // The last row carries -1 in place of a speed, so code that walks the table must not use that
    // value as a rate.
    const TBaudEntry expected[] = {
        {110, "   110bps"},    {300, "   300bps"},    {600, "   600bps"},    {1200, "  1200bps"},
        {2400, "  2400bps"},   {4800, "  4800bps"},   {9600, "  9600bps"},   {14400, " 14400bps"},
        {19200, " 19200bps"},  {38400, " 38400bps"},  {56000, " 56000bps"},  {128000, "128000bps"},
        {256000, "256000bps"}, {-1, "\uFF95\uFF70\uFF7B\uFF9E\uFF70\u5B9A\u7FA9"},
    };
    // Stops the test on a different length, since the loop below indexes expected by BaudTable's
    // size.
    ASSERT_EQ(std::size(expected), BaudTable.size());
    for (std::size_t row = 0; row < BaudTable.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(BaudTable[row].Speed, expected[row].Speed);
        EXPECT_STREQ(BaudTable[row].Label, expected[row].Label);
    }
}

TEST(CommProperties, exceptionsFormatTheirCodeIntoTheirMessage)
{
    const ECommOpenError open(-1);
    EXPECT_STREQ(open.what(), "Open ErrorCode = -1");
    EXPECT_EQ(open.ErrorCode, -1);
    const ECommReadWriteError io(5);
    EXPECT_STREQ(io.what(), "I/O ErrorCode = 5");
    EXPECT_EQ(io.ErrorCode, 5);
    // Handlers may catch by either base class, so the formatted text must be reachable through
    // both.
    const ECommError& asCommError = io;
    const std::runtime_error& asRuntimeError = open;
    EXPECT_STREQ(asCommError.what(), "I/O ErrorCode = 5");
    EXPECT_STREQ(asRuntimeError.what(), "Open ErrorCode = -1");
}

TEST(CommProperties, aClosedComponentStoresEveryAssignmentAndRaisesNothing)
{
    TestCommEventLoop loop;
    TComm comm(loop);

    // These values all differ from the defaults checked above, so a setter that stored nothing
    // would show up in the getters below.
    comm.setPort(7);
    comm.setBaudRate(115200);
    comm.setBaudRateUserDefined(38400);
    comm.setParityBits(cpbMark);
    comm.setByteSize(cbs4);
    comm.setStopBits(csb15);
    comm.setFlowControls({cfcDtrDsr, cfcXonXoff});
    comm.setInQueueSize(100);
    comm.setOutQueueSize(200);
    EXPECT_NO_THROW(comm.setReceiveNotifySize(5000)); // out of range: checked only when applied
    EXPECT_NO_THROW(comm.setSendNotifySize(-1));
    comm.setEventMask({evRxchar, evTxempty});

    EXPECT_EQ(comm.Port(), 7);
    EXPECT_EQ(comm.BaudRate(), 115200);
    EXPECT_EQ(comm.BaudRateUserDefined(), 38400);
    EXPECT_EQ(comm.ParityBits(), cpbMark);
    EXPECT_EQ(comm.byteSize(), cbs4);
    EXPECT_EQ(comm.StopBits(), csb15);
    EXPECT_EQ(comm.FlowControls(), (TCommFlowControls{cfcDtrDsr, cfcXonXoff}));
    EXPECT_EQ(comm.InQueueSize(), 100);
    EXPECT_EQ(comm.OutQueueSize(), 200);
    // Both notify sizes read back exactly as given, neither clamped nor replaced by a default.
    EXPECT_EQ(comm.ReceiveNotifySize(), 5000);
    EXPECT_EQ(comm.SendNotifySize(), -1);
    EXPECT_EQ(comm.EventMask(), (TCommEventMask{evRxchar, evTxempty}));
    EXPECT_FALSE(comm.IsOpen());
}

TEST(CommProperties, transfersOnAClosedPortRaiseTheirOwnMessages)
{
    TestCommEventLoop loop;
    TComm comm(loop);
    char buffer[4] = {};

    // Catches ECommError alone; an exception of another kind leaves the lambda and fails the test.
    const auto messageOf = [](const auto& call) {
        try {
            call();
        } catch (const ECommError& error) {
            return std::string(error.what());
        }
        return std::string("nothing raised");
    };
    EXPECT_EQ(messageOf([&] { comm.WriteData(buffer, 1); }), "Communication was not started");
    // The check for a closed port comes before the shortcut for empty text: on an open port the
    // same call writes nothing and raises nothing.
    EXPECT_EQ(messageOf([&] { comm.SendString(""); }), "Communication was not started");
    EXPECT_EQ(messageOf([&] { comm.ReadData(buffer, 1); }), "Communication Port is Close");
    // A refused transfer must end before the wait in which a write lets the loop run.
    EXPECT_EQ(loop.processCalls, 0);
}

TEST(CommProperties, devicePathFollowsThePortThroughEntriesAndBuiltInRanges)
{
    TestCommEventLoop loop;
    TComm comm(loop);
    PortDevices devices;
    // Port 7 gets an entry of its own, which decides its path. Port 33 has none and falls to a
    // built-in range, where it is /dev/ttyUSB0. Port 0 is in neither and gives an empty path.
    devices.set(7, "/dev/ttyUSB9");
    comm.setPortDevices(devices);

    comm.setPort(7);
    EXPECT_EQ(comm.DevicePath(), "/dev/ttyUSB9");
    comm.setPort(33);
    EXPECT_EQ(comm.DevicePath(), "/dev/ttyUSB0");
    comm.setPort(0);
    EXPECT_EQ(comm.DevicePath(), "");
}

TEST(CommProperties, aPortThatCannotBeOpenedRaisesOpenErrorMinusOneAndStaysClosed)
{
    const auto folder = std::filesystem::temp_directory_path() / ("quenmark-comm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto plainFile = folder / "not-a-terminal";
    std::ofstream(plainFile) << "x";

    PortDevices devices;
    devices.set(200, (folder / "missing").string());
    devices.set(201, plainFile.string());
    devices.set(202, folder.string());
    // Ports 200 to 202 have entries that lead to no usable line, while 0 and 250 have no entry at
    // all. All five must fail with the same code -1; the cause is told apart by Reason, not by
    // ErrorCode.
    const struct {
        std::uint8_t port;
        const char* why;
    } cases[] = {{0, "port 0"}, {200, "missing device"}, {201, "plain file"}, {202, "folder"}, {250, "no device"}};

    TestCommEventLoop loop;
    TComm comm(loop);
    comm.setPortDevices(devices);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        comm.setPort(c.port);
        try {
            comm.Open();
            ADD_FAILURE() << "Open did not fail";
        } catch (const ECommOpenError& error) {
            EXPECT_STREQ(error.what(), "Open ErrorCode = -1");
            EXPECT_EQ(error.ErrorCode, -1);
        }
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_FALSE(comm.Active());
        // Close after a failed Open must be harmless, so callers can clean up without asking
        // whether the port was open.
        EXPECT_NO_THROW(comm.Close());
    }
    std::filesystem::remove_all(folder);
}
