#pragma once

#include <cstddef>
#include <string>
#include <termios.h>

// The simulator's end of the serial line: the master side of a
// pseudo-terminal, a real serial device, or a UNIX socket standing for one.
//
// On a pseudo-terminal the simulator keeps the slave side open itself, in
// raw mode, so that the line neither hangs up when the reader closes it nor
// echoes what the reader sends. Opens and closes of the slave by others are
// watched, so that the simulator knows whether anybody is reading.
class UnitLine {
public:
    static UnitLine openPseudoTerminal();
    static UnitLine openDevice(const std::string& path);
    ~UnitLine();
    UnitLine(UnitLine&& other) noexcept;
    UnitLine& operator=(UnitLine&&) = delete;
    UnitLine(const UnitLine&) = delete;

    // Reports are written to this descriptor and commands read from it;
    // it is non-blocking.
    int descriptor() const { return fd_; }
    // Readable when a reader opened or closed the slave; -1 on a device.
    int watchDescriptor() const { return watchFd_; }
    const std::string& devicePath() const { return devicePath_; }
    bool isPseudoTerminal() const { return slaveFd_ >= 0; }

    bool readerPresent() const { return !isPseudoTerminal() || readers_ > 0; }
    // Takes the pending open and close notices; true if the reader count changed.
    bool takeWatchEvents();
    // Throws away what the slave holds unread, as a line nobody listens to
    // loses what is sent on it.
    void dropUnread();
    // Bytes sent but not yet taken by the reader.
    std::size_t unreadBytes() const;

private:
    UnitLine() = default;
    static UnitLine connectSocket(const std::string& path);
    void watchSlave();

    int fd_ = -1;
    int slaveFd_ = -1;
    int watchFd_ = -1;
    int readers_ = 0;
    std::string devicePath_;
    bool restoreSettings_ = false;
    termios savedSettings_{};
};
