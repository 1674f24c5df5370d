/*
 * Checks the line helpers on termios values held in memory, so no device is opened here. The
 * termios tests start from flags that mostly contradict the wanted result, call one helper and
 * read back both the bits it must change and neighbouring bits it must leave. The speed lookup and
 * the two limit checks take plain numbers and probe the edges of what is accepted. Most tests walk
 * a table, and SCOPED_TRACE names the row that failed.
 */
#include "serial/LineSettings.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/ioctl.h>

namespace {

// A line as a login terminal leaves it: translations, echo, signals.
termios cookedLine()
{
    termios settings{};
    settings.c_iflag = BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXANY | IMAXBEL | PARMRK | IGNPAR;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_lflag = ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN;
    // Seven bits with parity is the framing that cfmakeraw would replace by eight bits without
    // parity, so the last check of the raw mode test notices if framing gets touched.
    settings.c_cflag = CS7 | PARENB | HUPCL;
    // VMIN 0 with VTIME 5 lets a read end empty after half a second. Raw mode wants 1 and 0, so
    // both values have to be written, not just left alone.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 5;
    return settings;
}

} // namespace

TEST(LineSettings, rawModeLeavesNoTranslationEchoSignalOrStripping)
{
    termios settings = cookedLine();
    LineSettings::makeRaw(settings);

    EXPECT_EQ(settings.c_iflag & (BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXANY | IMAXBEL | PARMRK | IGNPAR),
              0u);
    // ONLCR is not checked: it has no effect once OPOST is off.
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_lflag & (ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    // Neither flag is set in cookedLine, so makeRaw must add them itself. Without CREAD nothing is
    // received, and without CLOCAL the modem status lines have a say in the connection.
    EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(settings.c_cc[VMIN], 1);
    EXPECT_EQ(settings.c_cc[VTIME], 0);
    // Framing is the line settings' business, not the raw mode's.
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB), tcflag_t(CS7 | PARENB));
}

TEST(LineSettings, onlySpeedsWithAConstantAreStandardAndTheyReplaceAnArbitrarySpeed)
{
    // Zero must give no constant although B0 exists, since B0 means hang up and is no speed. 38401
    // lies one above a standard speed and shows that nothing is rounded.
    const struct {
        std::uint32_t bitsPerSecond;
        std::optional<speed_t> constant;
    } cases[] = {{50, B50},           {1200, B1200}, {38400, B38400}, {57600, B57600}, {4000000, B4000000},
                 {0, std::nullopt},   {38401, std::nullopt},          {31250, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitsPerSecond);
        EXPECT_EQ(LineSettings::standardSpeed(c.bitsPerSecond), c.constant);
    }

    // A line left at an arbitrary speed (BOTHER, with a separate input speed).
    termios settings{};
    // CBAUDEX alone in the speed field is BOTHER, and CIBAUD fills the whole input speed field.
    // Both fields must be cleared before the new speed goes in, or old bits would mix with B38400.
    settings.c_cflag = CS8 | CREAD | CBAUDEX | CIBAUD;
    LineSettings::applyStandardSpeed(settings, B38400);
    EXPECT_EQ(::cfgetospeed(&settings), speed_t(B38400));
    EXPECT_EQ(::cfgetispeed(&settings), speed_t(B38400));
    // The input field ends up as zero, which Linux takes as "same speed as the output".
    EXPECT_EQ(settings.c_cflag & (CBAUD | CIBAUD), tcflag_t(B38400));
    EXPECT_EQ(settings.c_cflag & (CSIZE | CREAD), tcflag_t(CS8 | CREAD));
}

TEST(LineSettings, byteSizesBecomeCharacterSizesAndFourBitsKeepTheDevicesSize)
{
    // The row for cbs4 expects CS6 because that is the size set before the call: termios has no
    // four-bit size, so the old one stays.
    const struct {
        TCommByteSize byteSize;
        tcflag_t expected;
    } cases[] = {{cbs5, CS5}, {cbs6, CS6}, {cbs7, CS7}, {cbs8, CS8}, {cbs4, CS6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byteSize));
        termios settings{};
        // Starting from CS6 shows that the size field is cleared first: CS6 combined with CS7 by a
        // plain OR would read as CS8.
        settings.c_cflag = CS6 | CREAD;
        LineSettings::applyByteSize(settings, c.byteSize);
        EXPECT_EQ(settings.c_cflag & CSIZE, c.expected);
        EXPECT_NE(settings.c_cflag & CREAD, 0u);
    }
}

TEST(LineSettings, parityIncludingMarkAndSpaceSetsExactlyItsFlags)
{
    // CMSPAR turns odd parity into mark and even parity into space, so those pairs differ in this
    // flag alone.
    const struct {
        TCommParityBits parity;
        tcflag_t expected;
    } cases[] = {
        {cpbNone, 0},
        {cpbOdd, PARENB | PARODD},
        {cpbEven, PARENB},
        {cpbMark, PARENB | CMSPAR | PARODD},
        {cpbSpace, PARENB | CMSPAR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.parity));
        // The first pass shows that the wanted flags get set, the second that the others get
        // cleared: cpbEven, for one, must drop PARODD and CMSPAR.
        for (const tcflag_t before : {tcflag_t(0), tcflag_t(PARENB | PARODD | CMSPAR)}) {
            termios settings{};
            settings.c_cflag = before | CS8;
            LineSettings::applyParity(settings, c.parity);
            EXPECT_EQ(settings.c_cflag & (PARENB | PARODD | CMSPAR), c.expected);
            EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
        }
    }
}

TEST(LineSettings, stopBitsOtherThanOneSetTwoStopBits)
{
    // termios has one flag for stop bits, so one and a half can only be asked for as CSTOPB.
    const struct {
        TCommStopBits stopBits;
        bool twoStopBits;
    } cases[] = {{csb1, false}, {csb15, true}, {csb2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.stopBits));
        termios settings{};
        // Starts from the opposite of the expected flag, so a call that did nothing would fail in
        // every row.
        settings.c_cflag = c.twoStopBits ? 0 : CSTOPB;
        LineSettings::applyStopBits(settings, c.stopBits);
        EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.twoStopBits);
    }
}

TEST(LineSettings, flowControlsChooseHandshakesLinesAndAlwaysCheckParity)
{
    // With cfcRtsCts the driver runs RTS as part of the handshake, so only DTR is left to raise by
    // hand. cfcDtrDsr gives the same result as no flow control at all.
    const struct {
        TCommFlowControls flowControls;
        bool rtsCts;
        bool xonXoff;
        int lines;
    } cases[] = {
        {{}, false, false, TIOCM_DTR | TIOCM_RTS},
        {{cfcRtsCts}, true, false, TIOCM_DTR},
        {{cfcDtrDsr}, false, false, TIOCM_DTR | TIOCM_RTS},
        {{cfcXonXoff}, false, true, TIOCM_DTR | TIOCM_RTS},
        {{cfcDtrDsr, cfcRtsCts, cfcXonXoff}, true, true, TIOCM_DTR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flowControls.bits()));
        termios settings{};
        settings.c_cflag = c.rtsCts ? 0 : CRTSCTS;
        // IXANY is on at the start in every row and must be gone afterwards, even where XON/XOFF
        // is chosen: otherwise any received character would restart stopped output.
        settings.c_iflag = (c.xonXoff ? 0 : IXON | IXOFF) | IXANY;
        LineSettings::applyFlowControls(settings, c.flowControls);
        EXPECT_EQ((settings.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | IXANY), c.xonXoff ? tcflag_t(IXON | IXOFF) : 0u);
        EXPECT_NE(settings.c_iflag & INPCK, 0u);
        // The start and stop characters are expected even in rows without XON/XOFF; the zeroed
        // settings held none before the call.
        EXPECT_EQ(settings.c_cc[VSTART], 0x11);
        EXPECT_EQ(settings.c_cc[VSTOP], 0x13);
        EXPECT_EQ(LineSettings::linesToRaise(c.flowControls), c.lines);
    }
}

TEST(LineSettings, xoffLimitIsTheInputQueueLessTheReceiveNotifySizeWithinSixteenBits)
{
    // The limit is queue size minus notify size and must lie in 0 to 65535: 4096 - 4097 = -1 is
    // refused, 0 + 65535 is just accepted. For INT_MIN the result is 2147549183, beyond a 32-bit
    // int, so the subtraction needs a wider type to reach the range check intact.
    const struct {
        std::uint16_t inQueueSize;
        std::int32_t receiveNotifySize;
        int expected; // -1: range error
    } cases[] = {
        {4096, 3072, 1024}, {4096, 4096, 0},       {4096, 4097, -1},     {0, -65535, 65535},
        {0, -65536, -1},    {65535, INT_MIN, -1},  {65535, INT_MAX, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inQueueSize) + " - " + std::to_string(c.receiveNotifySize));
        // A negative number can mark the error rows because no valid limit is below zero.
        if (c.expected < 0)
            EXPECT_THROW(LineSettings::xoffLimit(c.inQueueSize, c.receiveNotifySize), std::out_of_range);
        else
            EXPECT_EQ(LineSettings::xoffLimit(c.inQueueSize, c.receiveNotifySize), c.expected);
    }
}

TEST(LineSettings, xonLimitIsTheSendNotifySizeWithinSixteenBits)
{
    // No queue size enters here: the value passes through unchanged, and the two throwing calls
    // sit one step outside each end of the range.
    EXPECT_EQ(LineSettings::xonLimit(1024), 1024);
    EXPECT_EQ(LineSettings::xonLimit(0), 0);
    EXPECT_EQ(LineSettings::xonLimit(65535), 65535);
    EXPECT_THROW(LineSettings::xonLimit(-1), std::out_of_range);
    EXPECT_THROW(LineSettings::xonLimit(65536), std::out_of_range);
}
