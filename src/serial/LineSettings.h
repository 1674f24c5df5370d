#pragma once
// How the component's line settings reach a Linux terminal device.
//
//   speed            BaudRateUserDefined, 1..65535; a speed with a standard
//                    constant (B1200, B38400, ...) is set as that constant, so
//                    that stty and other tools read it back; any other through
//                    the kernel's arbitrary-speed interface (LineSpeed.h); 0 is
//                    not applied
//   data bits        CSIZE CS5..CS8; 4 data bits do not exist on Linux: stored,
//                    the device keeps its data bits
//   parity           PARENB, PARODD; mark and space add CMSPAR
//   stop bits        CSTOPB for 2 and for 1.5 (the UART gives 1.5 stop bits
//                    with 5 data bits and 2 otherwise)
//   parity checking  INPCK, always on; a byte with a parity or framing error
//                    arrives as 0x00 (no in-band marks: they would break
//                    byte transparency)
//   RTS/CTS          CRTSCTS; without it RTS is raised and stays up
//   DTR/DSR          no DSR handshake on Linux: stored, DTR is raised
//   XON/XOFF         IXON and IXOFF with VSTART 0x11 and VSTOP 0x13
//   XON/XOFF limits  range-checked, then stored: the tty layer keeps its own
//                    thresholds
//   queue sizes      stored; the output queue size bounds one write
//   binary mode      the raw mode below
#include "serial/CommTypes.h"

#include <cstdint>
#include <optional>
#include <termios.h>

namespace LineSettings {

inline constexpr cc_t XonChar = 0x11;
inline constexpr cc_t XoffChar = 0x13;

// Byte-transparent, no line discipline tricks, reads of at least one byte.
void makeRaw(termios& settings);

// The standard constant of a speed in bit/s, or nothing when it has none.
std::optional<speed_t> standardSpeed(std::uint32_t bitsPerSecond);
// Both directions at `constant`, the input speed following the output speed.
void applyStandardSpeed(termios& settings, speed_t constant);

void applyByteSize(termios& settings, TCommByteSize byteSize);
void applyParity(termios& settings, TCommParityBits parity);
void applyStopBits(termios& settings, TCommStopBits stopBits);
void applyFlowControls(termios& settings, TCommFlowControls flowControls);

// The modem-control lines (TIOCM_DTR, TIOCM_RTS) that the flow controls hold
// up; a line under driver handshake is not among them.
int linesToRaise(TCommFlowControls flowControls);

// The XOFF limit, InQueueSize - ReceiveNotifySize, and the XON limit,
// SendNotifySize; each must lie in 0..65535 or std::out_of_range is thrown.
std::uint16_t xoffLimit(std::uint16_t inQueueSize, std::int32_t receiveNotifySize);
std::uint16_t xonLimit(std::int32_t sendNotifySize);

} // namespace LineSettings
