/*
 * Blocks the three stop signals and collects them through a signalfd, which take() empties without
 * waiting.
 */
#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

StopSignals::StopSignals()
{
    const auto set = stopSet();
    // Must come first: a signal that is not blocked would still have its default effect and end
    // the process instead of waiting at the descriptor.
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        throw std::runtime_error(std::string("cannot block the stop signals: ") + std::strerror(errno));
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error(std::string("cannot receive the stop signals: ") + std::strerror(errno));
}

StopSignals::~StopSignals()
{
    close(fd_);
}

bool StopSignals::take()
{
    signalfd_siginfo info{};
    bool arrived = false;
    // Reads until nothing is left, so several pending signals count as one stop.
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        arrived = true;
    return arrived;
}
