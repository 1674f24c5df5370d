/*
 * Carries bytes one way, from a terminal device to a Unix socket, on a thread of its own. The
 * constructor connects the socket and makes a pipe; start() opens the terminal and launches the
 * thread, which runs pass() until an end, an error or the stop signal. The destructor uses both
 * the socket and the pipe to end that thread, because it may be blocked in either a send or a
 * poll.
 */
#include "SocketCable.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

SocketCable::SocketCable(const std::string& socketPath)
{
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct is zeroed and the copy stops one byte short, so the path stays null-terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    if (socket_ < 0 || ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        // Taken before close(), which may change errno.
        const std::string why = std::strerror(errno);
        if (socket_ >= 0)
            ::close(socket_);
        // A throwing constructor gets no destructor call, so the socket has to be closed above.
        throw std::runtime_error("cannot plug into " + socketPath + ": " + why);
    }
}

SocketCable::~SocketCable()
{
    // Pulled out: a send waiting for the guest returns at once.
    ::shutdown(socket_, SHUT_RDWR);
    if (thread_.joinable()) {
        // Wakes a thread that sits in poll(), which the shutdown of the socket does not reach.
        const char stop = 0;
        (void)!::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    // Closed only after the join, so that the thread cannot use a descriptor number that has been
    // given away again. Without start(), simulator_ is still -1 and is skipped.
    for (int fd : {socket_, simulator_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            ::close(fd);
}

void SocketCable::start(const std::string& simulatorLink)
{
    simulator_ = ::open(simulatorLink.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (simulator_ < 0)
        throw std::runtime_error("cannot open the simulator's line " + simulatorLink);
    // Raw mode keeps the line discipline from holding bytes back until a newline, or changing
    // them.
    termios settings{};
    if (::tcgetattr(simulator_, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(simulator_, TCSANOW, &settings);
    }
    // Started last, since pass() reads simulator_ without a lock. Call start() once: assigning to
    // a joinable std::thread terminates the program.
    thread_ = std::thread([this] { pass(); });
}

void SocketCable::pass()
{
    std::array<char, 4096> bytes{};
    for (;;) {
        std::array<pollfd, 2> watched{{{simulator_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            return;
        // Looked at before the data, so that a busy line cannot put off the end.
        if (watched[1].revents != 0)
            return;
        // An interrupted poll() comes here with both revents still at the 0 set above.
        if (watched[0].revents == 0)
            continue;
        const ssize_t got = ::read(simulator_, bytes.data(), bytes.size());
        if (got <= 0)
            return;
        // The adapter takes what the guest reads; a blocking write waits
        // for it as a line of that speed would.
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t now = ::send(socket_, bytes.data() + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (now < 0)
                return;
            // send() may take only a part: with 4096 bytes read and 1000 taken, the next round
            // sends 3096 from offset 1000.
            sent += now;
        }
        // Counted once the whole block is sent; a block cut off by the unplugging is not counted.
        bytesPassed_ += static_cast<std::uint64_t>(got);
    }
}
