/*
 * Reads and writes the simulated line through a non-blocking descriptor. Both read loops wait with
 * poll in slices of 50 ms, so they notice their deadline soon even when nothing arrives, and both
 * stop early at an end of file or a read error. One stops at a wanted byte count, the other
 * collects until the line ends.
 */
#include "LinkReader.h"

#include "UnitReport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

LinkReader::LinkReader(const std::string& path)
{
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
}

LinkReader::~LinkReader()
{
    close(fd_);
}

std::string LinkReader::read(std::size_t count)
{
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{fd_, POLLIN, 0};
        // Covers a wait without data and one cut short by a signal; the deadline still ends the
        // loop.
        if (poll(&fd, 1, 50) <= 0)
            continue;
        char buffer[4096];
        // Asking for no more than is still missing leaves the following bytes on the line for the
        // next call.
        const auto length = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (length > 0)
            bytes.append(buffer, static_cast<std::size_t>(length));
        else if (length == 0 || errno != EAGAIN)
            break;
    }
    return bytes;
}

std::string LinkReader::readReport()
{
    return read(UnitReport::Length);
}

std::string LinkReader::readUntilHangUp()
{
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{fd_, POLLIN, 0};
        if (poll(&fd, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const auto length = ::read(fd_, buffer, sizeof buffer);
        if (length > 0)
            bytes.append(buffer, static_cast<std::size_t>(length));
        else if (length == 0 || errno != EAGAIN)
            break;
    }
    return bytes;
}

void LinkReader::write(unsigned char byte)
{
    if (::write(fd_, &byte, 1) != 1)
        throw std::runtime_error("cannot write to the line");
}
