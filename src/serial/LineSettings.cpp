#include "serial/LineSettings.h"

#include <array>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>

namespace LineSettings {

namespace {

// Indexed by TCommByteSize from cbs5; there is no 4-bit size (and CS5 is 0).
constexpr std::array<tcflag_t, 4> CharacterSizes{CS5, CS6, CS7, CS8};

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
