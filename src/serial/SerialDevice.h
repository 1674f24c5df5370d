#pragma once
// One open terminal device and every termios and ioctl call made on it. The
// descriptor is non-blocking; reads and writes wait with poll up to a
// deadline. Owned and used by the owner's thread, whose watch borrows the
// descriptor while the device is open.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <termios.h>

class SerialDevice {
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens `path` read-write, non-blocking, without becoming the controlling
    // terminal, for exclusive use, and makes the line raw. Returns 0, or the
    // errno of the step that failed (ENOENT missing, EACCES not allowed,
    // EBUSY or EWOULDBLOCK held by another, ENOTTY not a terminal); nothing
    // stays open then.
    int open(const std::string& path);

    // Puts the line settings found at open back, gives up exclusive use and
    // closes. A device that is gone fails these calls; that is not an error.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    int handle() const { return fd_; }

    // Read, change, write back; a device that refuses keeps its old settings.
    void changeSettings(const std::function<void(termios&)>& change);
    void setSpeed(std::uint32_t speed);
    // Modem-control lines (TIOCM_DTR, TIOCM_RTS); devices without them
    // (pseudo-terminals) refuse, which is ignored.
    void raiseLines(int lines);
    void dropLines(int lines);
    // Throws away both queues.
    void purge();

    // Takes what waits in the input queue into the look-ahead, which read()
    // empties first: a watch that must tell how many bytes came learns it
    // from the read itself, without asking the device first. Returns the
    // bytes now held, or -errno when the device cannot be read (EIO when it
    // hung up).
    int readAhead();
    // Bytes waiting: those held in the look-ahead and those in the device's
    // input queue; -errno when the device cannot tell (EIO when it is gone).
    int inputWaiting() const;

    // Bytes waiting in the output queue of `fd`, or -errno when the device
    // cannot tell (EIO when it is gone).
    static int outputQueued(int fd);
    // True when the device hung up or failed; asked without waiting.
    static bool hungUp(int fd);

    // Waits `pause`, returning early when the device hangs up.
    void pause(std::chrono::milliseconds pause) const;

    // Reads until `count` bytes came or `timeout` passed; returns the bytes
    // read. Throws ECommReadWriteError (errno) when not one byte could be
    // read because of an error; an error after some bytes ends the read.
    int read(void* buffer, int count, std::chrono::milliseconds timeout);

    // Writes until `count` bytes went or `timeout` passed; returns the bytes
    // written. Errors as for read.
    int write(const void* buffer, int count, std::chrono::milliseconds timeout);

private:
    int takeOver(int fd);
    int takeAhead(unsigned char* bytes, int count);
    void dropAhead() { aheadFirst_ = aheadEnd_ = 0; }
    int heldAhead() const { return static_cast<int>(aheadEnd_ - aheadFirst_); }

    int fd_ = -1;
    termios original_{};
    // As much as the input queue holds by default.
    std::array<unsigned char, 4096> ahead_{};
    std::size_t aheadFirst_ = 0;
    std::size_t aheadEnd_ = 0;
};
