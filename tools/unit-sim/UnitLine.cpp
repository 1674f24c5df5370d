#include "UnitLine.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Raw and byte-transparent at the unit's line settings, 38400 8N1, without
// handshake, so that every byte value passes unchanged in both directions.
void makeRaw(int fd, const std::string& name)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        fail("cannot read the line settings of " + name);
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        fail("cannot set the line settings of " + name);
}

void closeOnExec(int fd)
{
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

UnitLine UnitLine::openPseudoTerminal()
{
    UnitLine line;
    if (openpty(&line.fd_, &line.slaveFd_, nullptr, nullptr, nullptr) != 0)
        fail("cannot make a pseudo-terminal");
    closeOnExec(line.fd_);
    closeOnExec(line.slaveFd_);
    char name[PATH_MAX];
    if (ttyname_r(line.slaveFd_, name, sizeof name) != 0)
        fail("cannot find the name of the pseudo-terminal");
    line.devicePath_ = name;
    makeRaw(line.slaveFd_, line.devicePath_);
    if (fcntl(line.fd_, F_SETFL, fcntl(line.fd_, F_GETFL) | O_NONBLOCK) != 0)
        fail("cannot make the pseudo-terminal non-blocking");
    line.watchSlave();
    return line;
}

UnitLine UnitLine::openDevice(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        return connectSocket(path);
    UnitLine line;
    line.devicePath_ = path;
    line.fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line.fd_ < 0)
        fail("cannot open " + path);
    if (!isatty(line.fd_))
        throw std::runtime_error(path + " is not a terminal device");
    if (tcgetattr(line.fd_, &line.savedSettings_) == 0)
        line.restoreSettings_ = true;
    makeRaw(line.fd_, path);
    return line;
}

// The far end is a serial line behind a socket (a virtual machine's
// emulated USB adapter, plugged in while we are connected): bytes only, no
// line settings.
UnitLine UnitLine::connectSocket(const std::string& path)
{
    UnitLine line;
    line.devicePath_ = path;
    line.fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (line.fd_ < 0)
        fail("cannot make a socket for " + path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        throw std::runtime_error(path + ": the socket's path is too long");
    std::memcpy(address.sun_path, path.c_str(), path.size());
    if (connect(line.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        fail("cannot connect to " + path);
    return line;
}

// Our own open of the slave came before the watch, so only others count.
void UnitLine::watchSlave()
{
    watchFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd_ < 0)
        fail("cannot watch the pseudo-terminal");
    if (inotify_add_watch(watchFd_, devicePath_.c_str(), IN_OPEN | IN_CLOSE) < 0)
        fail("cannot watch " + devicePath_);
}

UnitLine::UnitLine(UnitLine&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), slaveFd_(std::exchange(other.slaveFd_, -1)),
      watchFd_(std::exchange(other.watchFd_, -1)), readers_(other.readers_),
      devicePath_(std::move(other.devicePath_)), restoreSettings_(std::exchange(other.restoreSettings_, false)),
      savedSettings_(other.savedSettings_)
{
}

UnitLine::~UnitLine()
{
    if (watchFd_ >= 0)
        close(watchFd_);
    if (restoreSettings_)
        tcsetattr(fd_, TCSANOW, &savedSettings_);
    if (slaveFd_ >= 0)
        close(slaveFd_);
    if (fd_ >= 0)
        close(fd_);
}

bool UnitLine::takeWatchEvents()
{
    const int before = readers_;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const auto length = read(watchFd_, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->mask & IN_OPEN)
                ++readers_;
            if ((event->mask & IN_CLOSE) && readers_ > 0)
                --readers_;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // A reader that claimed the line for exclusive use has gone; since our
    // own descriptor keeps the terminal alive, the claim would outlive it and
    // refuse the reader's next open.
    if (readers_ == 0 && before > 0)
        ioctl(slaveFd_, TIOCNXCL);
    return readers_ != before;
}

void UnitLine::dropUnread()
{
    if (isPseudoTerminal())
        tcflush(slaveFd_, TCIFLUSH);
}

std::size_t UnitLine::unreadBytes() const
{
    int count = 0;
    if (isPseudoTerminal()) {
        // Bytes just written may still be on their way into the slave's
        // queue; polling the slave waits for them to arrive there.
        pollfd slave{slaveFd_, POLLIN, 0};
        poll(&slave, 1, 0);
        ioctl(slaveFd_, TIOCINQ, &count);
    }
    else
        ioctl(fd_, TIOCOUTQ, &count);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}
