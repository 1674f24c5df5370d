/*
 * Opens a terminal for exclusive use, switches it to raw mode and moves bytes with non-blocking
 * calls that wait in poll until a deadline. Input can reach the caller by two routes, straight
 * from the device or through a look-ahead buffer, and the reading, counting and purging methods
 * take both into account so that bytes keep their order. The settings found at open are kept and
 * written back at close. Opening an object that is already open closes the earlier device first.
 */
#include "serial/SerialDevice.h"

#include "serial/CommErrors.h"
#include "serial/LineSettings.h"
#include "serial/LineSpeed.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Deadlines and EINTR retries of every wait in one place.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds span)
        : end_(Clock::now() + span)
    {
    }

    int remainingMs() const
    {
        // Rounded up, so that 0.4 ms left still waits 1 ms instead of polling with 0. A passed
        // deadline gives 0, never a negative number, which poll would take as a wait without end.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

private:
    Clock::time_point end_;
};

// The poll result for `events` on `fd`, 0 when the deadline passed first.
short waitFor(int fd, short events, const Deadline& deadline)
{
    for (;;) {
        pollfd watched{fd, events, 0};
        // The time left is worked out again on each round, so signals do not stretch the wait.
        const int ready = ::poll(&watched, 1, deadline.remainingMs());
        // The result may hold POLLHUP or POLLERR though nobody asked for them; read and write then
        // try again and get the error from the device itself.
        if (ready > 0)
            return watched.revents;
        if (ready == 0 || errno != EINTR)
            return 0;
    }
}

// What a transfer that failed after `done` bytes gives its caller.
int endOfFailedTransfer(int done, int error)
{
    // The bytes already moved must not be lost to an exception. An error that persists shows up in
    // the next call.
    if (done > 0)
        return done;
    throw ECommReadWriteError(error);
}

bool isWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

SerialDevice::~SerialDevice()
{
    close();
}

int SerialDevice::open(const std::string& path)
{
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The descriptor belongs to this function until takeOver succeeds; only then does fd_ hold it
    // and close() answer for it.
    const int error = takeOver(fd);
    if (error != 0)
        ::close(fd);
    return error;
}

int SerialDevice::takeOver(int fd)
{
    if (!::isatty(fd))
        return ENOTTY;
    // Exclusive use: the lock keeps out every other process that locks
    // (other instances of this program); TIOCEXCL keeps out other opens.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0)
        return errno;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return errno;
    // Copied before makeRaw changes the settings, since close() writes this copy back.
    original_ = settings;
    LineSettings::makeRaw(settings);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        // Saved first, because the ioctl below may overwrite errno.
        const int error = errno;
        ::ioctl(fd, TIOCNXCL);
        return error;
    }
    // Set last, so isOpen() is true only for a device that passed every step.
    fd_ = fd;
    return 0;
}

void SerialDevice::close()
{
    // Makes a second call harmless: open() and the destructor both call this whether or not a
    // device is open.
    if (fd_ < 0)
        return;
    ::tcsetattr(fd_, TCSANOW, &original_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    dropAhead();
}

void SerialDevice::changeSettings(const std::function<void(termios&)>& change)
{
    // Starting from the device's present settings keeps whatever `change` does not touch.
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0)
        return;
    change(settings);
    ::tcsetattr(fd_, TCSANOW, &settings);
}

void SerialDevice::setSpeed(std::uint32_t speed)
{
    // Tools such as stty only read the standard constants: the arbitrary-speed
    // interface is kept for the speeds that have none.
    if (const auto constant = LineSettings::standardSpeed(speed))
        changeSettings([constant](termios& settings) { LineSettings::applyStandardSpeed(settings, *constant); });
    else
        LineSpeed::set(fd_, speed);
}

void SerialDevice::raiseLines(int lines)
{
    ::ioctl(fd_, TIOCMBIS, &lines);
}

void SerialDevice::dropLines(int lines)
{
    ::ioctl(fd_, TIOCMBIC, &lines);
}

void SerialDevice::purge()
{
    // These bytes have already left the kernel's queue, so tcflush cannot reach them.
    dropAhead();
    ::tcflush(fd_, TCIOFLUSH);
}

int SerialDevice::readAhead()
{
    // The buffer is rewound only when empty; held bytes are never moved. With 100 bytes read and
    // 40 of them taken, the next read starts at 100 and has room for 3996.
    if (heldAhead() == 0)
        dropAhead();
    for (;;) {
        const std::size_t room = ahead_.size() - aheadEnd_;
        // Further input stays in the device's queue until read() has emptied the look-ahead.
        if (room == 0)
            return heldAhead();
        const ssize_t got = ::read(fd_, ahead_.data() + aheadEnd_, room);
        if (got > 0) {
            aheadEnd_ += static_cast<std::size_t>(got);
            return heldAhead();
        }
        // A zero-byte read of a terminal means it hung up.
        const int error = got == 0 ? EIO : errno;
        if (error == EINTR)
            continue;
        // Nothing new is no error: the count held so far stands. After a real error the held bytes
        // stay in the buffer, and read() can still take them.
        return isWouldBlock(error) ? heldAhead() : -error;
    }
}

int SerialDevice::inputWaiting() const
{
    int count = 0;
    return ::ioctl(fd_, FIONREAD, &count) == 0 ? heldAhead() + count : -errno;
}

int SerialDevice::outputQueued(int fd)
{
    int count = 0;
    return ::ioctl(fd, TIOCOUTQ, &count) == 0 ? count : -errno;
}

bool SerialDevice::hungUp(int fd)
{
    // No events need asking for, as poll reports hang-up and error in any case.
    pollfd watched{fd, 0, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void SerialDevice::pause(std::chrono::milliseconds pause) const
{
    // No events asked for: only a hang-up or an error ends the wait early.
    waitFor(fd_, 0, Deadline(pause));
}

int SerialDevice::takeAhead(unsigned char* bytes, int count)
{
    const int taken = std::min(count, heldAhead());
    std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(aheadFirst_), taken, bytes);
    aheadFirst_ += static_cast<std::size_t>(taken);
    return taken;
}

int SerialDevice::read(void* buffer, int count, std::chrono::milliseconds timeout)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    // The look-ahead holds the older bytes, so it must go first. When it covers the whole request
    // the device is not touched, and its errors do not show.
    int done = takeAhead(bytes, count);
    if (done == count)
        return done;
    // One deadline covers the whole call, not each wait.
    const Deadline deadline(timeout);
    while (done < count) {
        // Read before waiting, so a timeout of 0 still takes what is there.
        const ssize_t got = ::read(fd_, bytes + done, static_cast<size_t>(count - done));
        if (got > 0) {
            done += static_cast<int>(got);
            continue;
        }
        // A zero-byte read of a terminal means it hung up.
        const int error = got == 0 ? EIO : errno;
        if (error == EINTR)
            continue;
        if (!isWouldBlock(error))
            return endOfFailedTransfer(done, error);
        if (waitFor(fd_, POLLIN, deadline) == 0)
            break;
    }
    return done;
}

int SerialDevice::write(const void* buffer, int count, std::chrono::milliseconds timeout)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const Deadline deadline(timeout);
    int done = 0;
    while (done < count) {
        // The count is of bytes the driver accepted, which may still be in its output queue. If 60
        // of 100 are accepted and the deadline passes, the result is 60.
        const ssize_t sent = ::write(fd_, bytes + done, static_cast<size_t>(count - done));
        if (sent > 0) {
            done += static_cast<int>(sent);
            continue;
        }
        // A write that took nothing is treated as a full queue and waits for room.
        const int error = sent == 0 ? EAGAIN : errno;
        if (error == EINTR)
            continue;
        if (!isWouldBlock(error))
            return endOfFailedTransfer(done, error);
        if (waitFor(fd_, POLLOUT, deadline) == 0)
            break;
    }
    return done;
}
