#include "serial/LineSettings.h"

#include <array>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>

namespace LineSettings {

namespace {

// Indexed by TCommByteSize from cbs5; there is no 4-bit size (and CS5 is 0).
constexpr std::array<tcflag_t, 4> CharacterSizes{CS5, CS6, CS7, CS8};

struct StandardSpeed {
    std::uint32_t bitsPerSecond;
    speed_t constant;
};

constexpr StandardSpeed StandardSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

std::uint16_t checkedLimit(std::int64_t value, const char* name)
{
    if (value < 0 || value > 65535)
        throw std::out_of_range(std::string("Range check error: ") + name + " " + std::to_string(value)
                                + " is outside 0..65535");
    return static_cast<std::uint16_t>(value);
}

} // namespace

void makeRaw(termios& settings)
{
    // Turn off every input translation: no CR/LF mapping, no stripping, no
    // break or parity marks, no software flow unless asked for later.
    settings.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF
                          | IXANY | IMAXBEL | IUTF8);
    // Bytes leave as they were given.
    settings.c_oflag &= ~OPOST;
    // No echo, no line editing, no signal characters.
    settings.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // Ignore modem status for opening and reading, and do receive.
    settings.c_cflag |= CLOCAL | CREAD;
    // A read (and poll) is satisfied by one byte, at once.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

std::optional<speed_t> standardSpeed(std::uint32_t bitsPerSecond)
{
    for (const auto& standard : StandardSpeeds)
        if (standard.bitsPerSecond == bitsPerSecond)
            return standard.constant;
    return std::nullopt;
}

void applyStandardSpeed(termios& settings, speed_t constant)
{
    ::cfsetospeed(&settings, constant);
    ::cfsetispeed(&settings, constant);
    // A separate input speed left by an earlier setting would win over ours.
    settings.c_cflag &= ~CIBAUD;
}

void applyByteSize(termios& settings, TCommByteSize byteSize)
{
    if (byteSize < cbs5 || byteSize > cbs8)
        return;
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CharacterSizes[byteSize - cbs5];
}

void applyParity(termios& settings, TCommParityBits parity)
{
    settings.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case cpbNone:
        break;
    case cpbOdd:
        settings.c_cflag |= PARENB | PARODD;
        break;
    case cpbEven:
        settings.c_cflag |= PARENB;
        break;
    case cpbMark:
        // With CMSPAR, PARODD chooses a parity bit that is always 1.
        settings.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case cpbSpace:
        settings.c_cflag |= PARENB | CMSPAR;
        break;
    }
}

void applyStopBits(termios& settings, TCommStopBits stopBits)
{
    if (stopBits == csb1)
        settings.c_cflag &= ~CSTOPB;
    else
        settings.c_cflag |= CSTOPB;
}

void applyFlowControls(termios& settings, TCommFlowControls flowControls)
{
    // The hardware handshake is the driver's: it drives RTS and waits for CTS.
    if (flowControls.contains(cfcRtsCts))
        settings.c_cflag |= CRTSCTS;
    else
        settings.c_cflag &= ~CRTSCTS;

    // Software handshake both ways; only XON resumes output, not any byte.
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flowControls.contains(cfcXonXoff))
        settings.c_iflag |= IXON | IXOFF;
    settings.c_cc[VSTART] = XonChar;
    settings.c_cc[VSTOP] = XoffChar;

    // Parity checking stays on whatever the parity is; it only acts with PARENB.
    settings.c_iflag |= INPCK;
}

int linesToRaise(TCommFlowControls flowControls)
{
    int lines = TIOCM_DTR;
    if (!flowControls.contains(cfcRtsCts))
        lines |= TIOCM_RTS;
    return lines;
}

std::uint16_t xoffLimit(std::uint16_t inQueueSize, std::int32_t receiveNotifySize)
{
    return checkedLimit(std::int64_t{inQueueSize} - receiveNotifySize, "XOFF limit");
}

std::uint16_t xonLimit(std::int32_t sendNotifySize)
{
    return checkedLimit(sendNotifySize, "XON limit");
}

} // namespace LineSettings
