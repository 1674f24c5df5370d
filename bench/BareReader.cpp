/*
 * Forks a child that polls the slave end of a pseudo-terminal and appends what it reads to a file,
 * while a thread in the parent sends a fixed report every period. The read count lives in memory
 * both processes map; the child's CPU time is taken through ProcessStats. stop() saves that time,
 * ends the sender, then the child, and the destructor calls it before unmapping.
 */
#include "BareReader.h"

#include "ProcessStats.h"

#include <array>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void AppendToFile(const char* file, const char* bytes, std::size_t count)
{
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    (void)!write(fd, bytes, count);
    close(fd);
}

// The reading process: system calls only, as a child of a process with
// threads may make, until the stop descriptor is readable or the line hangs up.
[[noreturn]] void ReadReports(int line, int stop, const char* file, std::atomic<long long>& reportsRead)
{
    // No copy of another line's descriptor may keep that line from hanging up.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != line && fd != stop)
            close(fd);
    std::array<char, 4096> bytes{};
    pollfd watched[] = {{line, POLLIN, 0}, {stop, POLLIN, 0}};
    while (poll(watched, 2, -1) >= 0 && !(watched[1].revents & (POLLIN | POLLHUP))) {
        // After a hang-up poll returns at once each time, so carrying on would spin.
        if (watched[0].revents & POLLHUP)
            break;
        const ssize_t count = read(line, bytes.data(), bytes.size());
        if (count <= 0)
            continue;
        AppendToFile(file, bytes.data(), static_cast<std::size_t>(count));
        // One per read that returned bytes, even if the file could not be opened.
        ++reportsRead;
    }
    // Skips the exit handlers and buffered output copied from the parent.
    _exit(0);
}

} // namespace

BareReader::BareReader(std::size_t reportLength, std::chrono::nanoseconds period, std::filesystem::path file)
    : file_(std::move(file))
{
    // MAP_SHARED keeps one counter across the fork; with a private mapping the parent would go on
    // seeing 0.
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::runtime_error("cannot map memory for the bare reader");
    shared_ = new (memory) Shared;
    if (pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for the bare reader");
    const char* const path = file_.c_str();
    reader_ = fork();
    if (reader_ < 0)
        throw std::runtime_error("cannot start the bare reader");
    if (reader_ == 0)
        ReadReports(line_.slave(), stopPipe_[0], path, shared_->reportsRead);
    sender_ = std::thread([this, reportLength, period] { sendReports(reportLength, period); });
}

BareReader::~BareReader()
{
    stop();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
    munmap(shared_, sizeof(Shared));
}

double BareReader::cpuSeconds() const
{
    return running_ ? ProcessStats(reader_).cpuSeconds() : readerCpu_;
}

void BareReader::stop()
{
    // Joined already, or never started: a second call, such as the destructor's, keeps the saved
    // figure.
    if (!sender_.joinable())
        return;
    // Read before the process is reaped: its clock goes with it.
    readerCpu_ = cpuSeconds();
    // Only after the line above, since cpuSeconds() answers from readerCpu_ once this is false.
    running_ = false;
    sender_.join();
    (void)!write(stopPipe_[1], "x", 1);
    waitpid(reader_, nullptr, 0);
}

void BareReader::sendReports(std::size_t reportLength, std::chrono::nanoseconds period)
{
    const std::string report = std::string(reportLength - 1, '0') + '\n';
    auto due = std::chrono::steady_clock::now();
    while (running_) {
        line_.send(report);
        // Counted from the last due time, not from now, so delays don't add up: a late report is
        // followed by shorter waits until the pace is regained.
        due += period;
        std::this_thread::sleep_until(due);
    }
}
