/*
 * Carries bytes from one terminal line to a pseudo-terminal on a background thread, optionally at
 * a fixed pace. The constructor makes the terminal pair and a stop pipe; start() opens the source
 * and launches pass(), which repeats waitFor(), read() and writeAll() until the source ends, a
 * call fails or a stop is asked for. The thread uses the descriptors without a lock, so the
 * destructor joins it before closing them.
 */
#include "LineRelay.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Raw and byte-transparent: no echo, no translation, no signal characters.
void makeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return;
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
}

void makeNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

LineRelay::LineRelay()
{
    std::array<char, 256> name{};
    if (openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0)
        throw std::runtime_error("cannot make a pseudo-terminal");
    programDevice_ = name.data();
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Our own open of the slave keeps the line up while the program has it
    // closed; we never read from it.
    makeRaw(slave_);
    makeNonBlocking(master_);
    if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot make a pipe");
}

LineRelay::~LineRelay()
{
    stop();
    for (int fd : {master_, slave_, simulator_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            close(fd);
}

void LineRelay::stop()
{
    // Not joinable before start() or after an earlier stop(), so the destructor can call this
    // again.
    if (!thread_.joinable())
        return;
    const char stop = 0;
    (void)!write(stopPipe_[1], &stop, 1);
    thread_.join();
}

void LineRelay::start(const std::string& simulatorLine, std::optional<Pace> pace)
{
    simulator_ = open(simulatorLine.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (simulator_ < 0)
        throw std::runtime_error("cannot open the simulator's line " + simulatorLine);
    makeRaw(simulator_);
    thread_ = std::thread([this, pace] { pass(pace); });
}

// True when `fd` is ready; false when the relay is asked to stop.
bool LineRelay::waitFor(int fd, short events)
{
    // The wait has no time limit, so the byte in the stop pipe is what ends it on a silent line.
    // That byte is never read, so later waits return false too.
    pollfd fds[] = {{fd, events, 0}, {stopPipe_[0], POLLIN, 0}};
    while (poll(fds, 2, -1) < 0)
        if (errno != EINTR)
            return false;
    return !(fds[1].revents & POLLIN);
}

bool LineRelay::writeAll(const char* bytes, std::size_t count)
{
    while (count > 0) {
        const auto written = write(master_, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The terminal's buffer is full: wait for room, then go on from the first unwritten byte.
        if (!waitFor(master_, POLLOUT))
            return false;
    }
    return true;
}

void LineRelay::pass(std::optional<Pace> pace)
{
    using Clock = std::chrono::steady_clock;
    std::vector<char> buffer(pace ? pace->chunk : 4096);
    auto due = Clock::now();
    for (;;) {
        if (pace) {
            std::this_thread::sleep_until(due);
            // Counted from the last due time, not from now, so delays do not add up. With a 4 ms
            // period, a first turn that lasts until 9 ms is followed at once by those due at 4 and
            // 8.
            due += pace->period;
        }
        if (!waitFor(simulator_, POLLIN))
            return;
        const auto length = read(simulator_, buffer.data(), buffer.size());
        if (length < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // The simulator has ended and closed its line.
        if (length <= 0)
            return;
        if (!writeAll(buffer.data(), static_cast<std::size_t>(length)))
            return;
        bytesPassed_ += static_cast<std::uint64_t>(length);
    }
}
