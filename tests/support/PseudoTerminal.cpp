/*
 * Opens a raw pseudo-terminal pair and works its master end without blocking: sending and
 * receiving try the transfer, poll when nothing moves, and try again until done or until
 * SafetyLimit has passed. At the limit send throws, while receive returns what has come. The queue
 * and the settings are looked at through the slave descriptor kept here.
 */
#include "support/PseudoTerminal.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// Never negative, because poll takes a negative timeout as waiting without end.
int remainingMs(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    std::array<char, 256> name{};
    if (::openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath_ = name.data();
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Raw mode turns off echo, line buffering and CR/LF translation, so bytes cross unchanged.
    termios raw{};
    ::tcgetattr(master_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
    if (slave_ >= 0)
        ::close(slave_);
}

void PseudoTerminal::send(const std::string& bytes)
{
    const auto end = std::chrono::steady_clock::now() + SafetyLimit;
    std::size_t done = 0;
    while (done < bytes.size() && remainingMs(end) > 0) {
        // A write may take only part of the bytes; the next one goes on from `done`.
        const ssize_t sent = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
            continue;
        }
        pollfd watched{master_, POLLOUT, 0};
        ::poll(&watched, 1, remainingMs(end));
    }
    if (done < bytes.size())
        throw std::runtime_error("the far end could not send");
}

std::string PseudoTerminal::receive(std::size_t count)
{
    const auto end = std::chrono::steady_clock::now() + SafetyLimit;
    std::string bytes;
    while (bytes.size() < count && remainingMs(end) > 0) {
        std::array<char, 4096> chunk{};
        // Asks for no more than is still wanted, so later bytes stay queued for the next call.
        const ssize_t got = ::read(master_, chunk.data(), std::min(chunk.size(), count - bytes.size()));
        if (got > 0) {
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
            continue;
        }
        pollfd watched{master_, POLLIN, 0};
        ::poll(&watched, 1, remainingMs(end));
    }
    return bytes;
}

std::string PseudoTerminal::receiveAvailable()
{
    std::string bytes;
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    while ((got = ::read(master_, chunk.data(), chunk.size())) > 0)
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    return bytes;
}

int PseudoTerminal::inputQueued() const
{
    int count = 0;
    // The -1 of a failed query is below any real count, so waitForInputQueued keeps trying until
    // its limit.
    return ::ioctl(slave_, FIONREAD, &count) == 0 ? count : -1;
}

bool PseudoTerminal::waitForInputQueued(int count) const
{
    const auto end = std::chrono::steady_clock::now() + SafetyLimit;
    while (inputQueued() < count) {
        if (remainingMs(end) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

termios PseudoTerminal::slaveSettings() const
{
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
}

void PseudoTerminal::closeMaster()
{
    if (master_ < 0)
        return;
    ::close(master_);
    // Marks it closed, so the destructor does not close the descriptor again after a test's own
    // hang-up.
    master_ = -1;
}
