#include "BareReader.h"

#include <array>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

namespace {

double threadCpuSeconds(pthread_t thread)
{
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

} // namespace

BareReader::BareReader(std::size_t reportLength, std::chrono::nanoseconds period, std::filesystem::path file)
    : file_(std::move(file))
{
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0)
        throw std::runtime_error("cannot make an eventfd");
    reader_ = std::thread([this] { readReports(); });
    readerHandle_ = reader_.native_handle();
    sender_ = std::thread([this, reportLength, period] { sendReports(reportLength, period); });
}

BareReader::~BareReader()
{
    stop();
    close(stopFd_);
}

double BareReader::cpuSeconds() const
{
    return running_ ? threadCpuSeconds(readerHandle_) : readerCpu_.load();
}

void BareReader::stop()
{
    if (!sender_.joinable())
        return;
    readerCpu_ = cpuSeconds();
    running_ = false;
    const std::uint64_t one = 1;
    (void)!write(stopFd_, &one, sizeof one);
    sender_.join();
    reader_.join();
}

void BareReader::sendReports(std::size_t reportLength, std::chrono::nanoseconds period)
{
    const std::string report = std::string(reportLength - 1, '0') + '\n';
    auto due = std::chrono::steady_clock::now();
    while (running_) {
        line_.send(report);
        due += period;
        std::this_thread::sleep_until(due);
    }
}

void BareReader::readReports()
{
    std::array<char, 4096> bytes{};
    pollfd watched[] = {{line_.slave(), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    while (poll(watched, 2, -1) >= 0 && !(watched[1].revents & POLLIN)) {
        const ssize_t count = read(line_.slave(), bytes.data(), bytes.size());
        if (count <= 0)
            continue;
        appendToFile(bytes.data(), static_cast<std::size_t>(count));
        ++reportsRead_;
    }
}

void BareReader::appendToFile(const char* bytes, std::size_t count) const
{
    const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    (void)!write(fd, bytes, count);
    close(fd);
}
