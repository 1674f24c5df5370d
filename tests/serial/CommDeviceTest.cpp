/*
 * Exercises a serial component against a pseudo-terminal, where the test holds the far end. The
 * fixture supplies comm, the component under test, and line, through which tests send and receive
 * bytes and read the settings the device really has. Assignments to comm are therefore judged by
 * their effect on the device, from Open through changes while open to the restoring Close. Some
 * tests add a second terminal or a second component to check port changes and exclusive use.
 */
#include "CommOnPty.h"

#include <stdexcept>

using CommDevice = CommOnPty;

// A pseudo-terminal forces 8 data bits and no parity bit (CSIZE, PARENB)
// whatever it is given; those two are checked on the mapping itself
// (LineSettingsTest), the rest here on the device.

TEST_F(CommDevice, openMakesTheLineRawAndAppliesEverySetting)
{
    // The two speeds differ on purpose: the line must come up at 38400, not at the 115200 assigned
    // next.
    comm.setBaudRateUserDefined(38400);
    comm.setBaudRate(115200);
    comm.setByteSize(cbs7);
    comm.setParityBits(cpbOdd);
    comm.setStopBits(csb2);
    comm.setFlowControls({cfcXonXoff});

    comm.Open();
    ASSERT_TRUE(comm.IsOpen());
    EXPECT_TRUE(comm.Active());

    const termios settings = line.slaveSettings();
    EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    // PARODD without CMSPAR means odd parity; with CMSPAR it would mean mark parity.
    EXPECT_EQ(settings.c_cflag & (PARODD | CMSPAR), tcflag_t(PARODD));
    EXPECT_NE(settings.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(settings.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | INPCK), tcflag_t(IXON | IXOFF | INPCK));
    // 0x11 and 0x13 are the usual XON and XOFF characters.
    EXPECT_EQ(settings.c_cc[VSTART], 0x11);
    EXPECT_EQ(settings.c_cc[VSTOP], 0x13);
    EXPECT_EQ(LineSpeed::of(line.slave()), 38400u);
}

TEST_F(CommDevice, assignmentsWhileOpenReachTheDeviceAtOnce)
{
    comm.Open();
    // The rows run in order on one open device, and each starts from what the previous one left.
    // "One stop bit" thus proves that CSTOPB is cleared after 1.5 stop bits had set it, so the
    // order matters.
    const struct {
        const char* what;
        std::function<void()> assign;
        tcflag_t mask;
        tcflag_t expected;
        // Selects the flag word to test: c_iflag for software flow control, c_cflag for the rest.
        bool inputFlags;
    } cases[] = {
        {"mark parity", [&] { comm.setParityBits(cpbMark); }, PARODD | CMSPAR, PARODD | CMSPAR, false},
        {"space parity", [&] { comm.setParityBits(cpbSpace); }, PARODD | CMSPAR, CMSPAR, false},
        {"odd parity", [&] { comm.setParityBits(cpbOdd); }, PARODD | CMSPAR, PARODD, false},
        {"one and a half stop bits", [&] { comm.setStopBits(csb15); }, CSTOPB, CSTOPB, false},
        {"one stop bit", [&] { comm.setStopBits(csb1); }, CSTOPB, 0, false},
        {"RTS/CTS", [&] { comm.setFlowControls({cfcRtsCts}); }, CRTSCTS, CRTSCTS, false},
        {"no handshake", [&] { comm.setFlowControls({}); }, CRTSCTS, 0, false},
        {"XON/XOFF", [&] { comm.setFlowControls({cfcXonXoff}); }, IXON | IXOFF, IXON | IXOFF, true},
        {"DTR/DSR only", [&] { comm.setFlowControls({cfcDtrDsr}); }, IXON | IXOFF, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.assign();
        const termios settings = line.slaveSettings();
        const tcflag_t flags = c.inputFlags ? settings.c_iflag : settings.c_cflag;
        EXPECT_EQ(flags & c.mask, c.expected);
        // Every change leaves the line raw and at its speed.
        EXPECT_EQ(settings.c_lflag & (ECHO | ICANON), 0u);
        // No row assigns a speed, so the line must still run at 9600.
        EXPECT_EQ(LineSpeed::of(line.slave()), 9600u);
    }
}

TEST_F(CommDevice, theLineRunsAtTheUserDefinedSpeedWhateverBaudRateSays)
{
    comm.setBaudRateUserDefined(38400);
    comm.Open();

    comm.setBaudRate(115200);
    EXPECT_EQ(comm.BaudRate(), 115200);
    EXPECT_EQ(LineSpeed::of(line.slave()), 38400u);

    // A user-defined speed waits for the next assignment of BaudRate.
    comm.setBaudRateUserDefined(12345);
    EXPECT_EQ(LineSpeed::of(line.slave()), 38400u);
    // The assigned value 1 is not used as a speed; the assignment just makes the waiting 12345
    // take effect.
    comm.setBaudRate(1);
    EXPECT_EQ(LineSpeed::of(line.slave()), 12345u);

    // The smallest and largest speeds a 16-bit field can hold, apart from 0, with a non-standard
    // one between them.
    for (const std::uint16_t speed : {std::uint16_t(1), std::uint16_t(31250), std::uint16_t(65535)}) {
        SCOPED_TRACE(speed);
        comm.setBaudRateUserDefined(speed);
        comm.setBaudRate(speed);
        EXPECT_EQ(LineSpeed::of(line.slave()), speed);
        // Later flag changes keep the arbitrary speed.
        comm.setParityBits(cpbOdd);
        EXPECT_EQ(LineSpeed::of(line.slave()), speed);
    }

    // Speed 0 would hang the line up: the device keeps its speed.
    comm.setBaudRateUserDefined(0);
    comm.setBaudRate(0);
    // 65535 is left over from the last pass of the loop above.
    EXPECT_EQ(LineSpeed::of(line.slave()), 65535u);
    EXPECT_TRUE(comm.IsOpen());
}

TEST_F(CommDevice, aStandardSpeedReadsBackThroughTheStandardInterface)
{
    // What the standard interface reads for a speed set through the
    // arbitrary-speed one (the kernel's BOTHER); stty shows it as 0 baud.
    constexpr speed_t Arbitrary = CBAUDEX;

    comm.setBaudRateUserDefined(38400);
    comm.Open();
    const termios opened = line.slaveSettings();
    EXPECT_EQ(::cfgetospeed(&opened), speed_t(B38400));

    // From standard to arbitrary and back again, each in its own interface.
    const struct {
        std::uint16_t speed;
        speed_t constant;
    } cases[] = {{31250, Arbitrary}, {9600, B9600}, {1200, B1200}, {12345, Arbitrary}, {57600, B57600}};
    // The rows alternate between arbitrary and standard speeds, so a leftover of either kind would
    // show in the next reading.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        comm.setBaudRateUserDefined(c.speed);
        comm.setBaudRate(c.speed);
        const termios settings = line.slaveSettings();
        EXPECT_EQ(::cfgetospeed(&settings), c.constant);
        EXPECT_EQ(::cfgetispeed(&settings), c.constant);
        EXPECT_EQ(settings.c_cflag & CIBAUD, 0u); // the input speed follows the output speed
        EXPECT_EQ(LineSpeed::of(line.slave()), c.speed);
    }
}

TEST_F(CommDevice, closeRestoresTheLineSettingsFoundAtOpen)
{
    // Echo, line mode and CR translation are switched on first because Open clears them; otherwise
    // a Close that restored nothing could go unnoticed.
    termios cooked = line.slaveSettings();
    cooked.c_lflag |= ECHO | ICANON;
    cooked.c_iflag |= ICRNL;
    ::tcsetattr(line.slave(), TCSANOW, &cooked);

    comm.setBaudRateUserDefined(31250);
    comm.Open();
    EXPECT_EQ(line.slaveSettings().c_lflag & (ECHO | ICANON), 0u);
    comm.Close();

    const termios after = line.slaveSettings();
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), tcflag_t(ECHO | ICANON));
    EXPECT_NE(after.c_iflag & ICRNL, 0u);
    EXPECT_NE(LineSpeed::of(line.slave()), 31250u);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_FALSE(comm.Active());
}

TEST_F(CommDevice, openPurgesBytesThatWaitedBeforeIt)
{
    line.send("stale bytes");
    // Waits until the 11 bytes of "stale bytes" are queued. If Open ran earlier, the empty queue
    // checked below would prove nothing.
    ASSERT_TRUE(line.waitForInputQueued(11));
    comm.Open();
    EXPECT_EQ(line.inputQueued(), 0);
}

TEST_F(CommDevice, openOnAnOpenComponentChangesNothing)
{
    comm.Open();
    PseudoTerminal other;
    // The neighbouring port number leads to a second terminal, so the end at which a byte arrives
    // tells which device is open.
    devices.set(TestPort + 1, other.slavePath());
    comm.setPortDevices(devices);
    comm.setPort(TestPort + 1);
    comm.Open();

    // Still the first line: the new port waits for Close and Open.
    comm.SendString("a");
    EXPECT_EQ(line.receive(1), "a");
    comm.Close();
    comm.Open();
    comm.SendString("b");
    EXPECT_EQ(other.receive(1), "b");
}

TEST_F(CommDevice, openAndCloseAnyNumberOfTimes)
{
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        comm.Open();
        ASSERT_TRUE(comm.IsOpen());
        ASSERT_TRUE(comm.Active());
        // The values 0 to 49 include NUL, carriage return, line feed, XON and XOFF, which a line
        // not fully raw could translate or swallow.
        const std::string byte(1, static_cast<char>(cycle));
        comm.SendString(byte);
        EXPECT_EQ(line.receive(1), byte);
        line.send(byte);
        EXPECT_EQ(readThroughComm(1), byte);
        comm.Close();
        ASSERT_FALSE(comm.IsOpen());
        ASSERT_FALSE(comm.Active());
        // A second Close on a closed component must do no harm, and the next cycle's Open would
        // reveal it if it did.
        comm.Close();
    }
}

TEST_F(CommDevice, aBusyPortRefusesASecondComponentUntilTheFirstCloses)
{
    comm.Open();
    TComm second(loop);
    second.setPortDevices(devices);
    second.setPort(TestPort);

    // The refused Open must leave the second component closed and the first one working, as the
    // lines below check.
    EXPECT_THROW(second.Open(), ECommOpenError);
    EXPECT_FALSE(second.IsOpen());
    comm.SendString("still mine");
    EXPECT_EQ(line.receive(10), "still mine");

    comm.Close();
    second.Open();
    EXPECT_TRUE(second.IsOpen());
}

TEST_F(CommDevice, anOutOfRangeFlowLimitRaisesWhileOpenAndFailsTheNextOpen)
{
    comm.Open();
    // The setter raises but keeps the value, and the port stays open. Callers that catch the
    // exception therefore still read 5000 back.
    EXPECT_THROW(comm.setReceiveNotifySize(5000), std::out_of_range);
    EXPECT_EQ(comm.ReceiveNotifySize(), 5000);
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_THROW(comm.setSendNotifySize(70000), std::out_of_range);
    EXPECT_EQ(comm.SendNotifySize(), 70000);
    comm.Close();

    // The stored 5000 and 70000 are checked again here, so Open fails and leaves the component
    // closed.
    EXPECT_THROW(comm.Open(), std::out_of_range);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_FALSE(comm.Active());

    // Both limits have to be put back in range before Open can succeed.
    comm.setReceiveNotifySize(3072);
    comm.setSendNotifySize(1024);
    comm.Open();
    EXPECT_TRUE(comm.IsOpen());
}
