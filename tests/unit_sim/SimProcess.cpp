/*
 * Runs the simulator as a child process and gathers what it prints. The constructor connects the
 * child's standard output and error to two pipes; collect moves available bytes from them into two
 * strings, and the waiting methods call it in short slices until a line appears, the pipes end or
 * the deadline passes. A descriptor of -1 marks a stream that has ended.
 */
#include "SimProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void pipeOrThrow(int fds[2])
{
    // Close-on-exec keeps the pipe ends themselves out of the started program; the copies made by
    // dup2 do not carry the flag and stay open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

bool drainInto(int& fd, std::string& text)
{
    char buffer[4096];
    const auto length = read(fd, buffer, sizeof buffer);
    if (length > 0) {
        text.append(buffer, static_cast<std::size_t>(length));
        return true;
    }
    close(fd);
    fd = -1;
    return false;
}

} // namespace

SimProcess::SimProcess(const std::vector<std::string>& arguments)
{
    int out[2], err[2];
    pipeOrThrow(out);
    pipeOrThrow(err);
    std::vector<char*> argv;
    const std::string program = QUENMARK_UNIT_SIM;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit ends the copy without running the parent's exit
        // handlers or flushing its buffered output a second time.
        _exit(127);
    }
    // As long as the parent held a write end, reading would not report the end after the child
    // exits.
    close(out[1]);
    close(err[1]);
    outputFd_ = out[0];
    errorFd_ = err[0];
}

SimProcess::~SimProcess()
{
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outputFd_ >= 0)
        close(outputFd_);
    if (errorFd_ >= 0)
        close(errorFd_);
}

bool SimProcess::collect(int timeoutMs)
{
    pollfd fds[] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
        return false;
    bool more = false;
    if (fds[0].revents)
        more = drainInto(outputFd_, output_) || more;
    if (fds[1].revents)
        more = drainInto(errorFd_, errors_) || more;
    return more;
}

std::optional<std::string> SimProcess::findLine(const std::string& prefix) const
{
    std::istringstream lines(output_);
    std::string line;
    // getline sets eof when a line lacks its line end, so a line still being written is not
    // returned half done.
    while (std::getline(lines, line))
        if (line.starts_with(prefix) && !lines.eof())
            return line;
    return std::nullopt;
}

std::optional<std::string> SimProcess::waitForLine(const std::string& prefix)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto line = findLine(prefix))
            return line;
        if (outputFd_ < 0)
            return std::nullopt;
        collect(50);
    }
    return std::nullopt;
}

void SimProcess::signal(int number)
{
    kill(pid_, number);
}

std::optional<int> SimProcess::waitForExit()
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (outputFd_ >= 0 || errorFd_ >= 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        collect(50);
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_)
        return std::nullopt;
    // A child killed by a signal gives 128 plus the signal's number, so SIGKILL, 9, gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

std::vector<std::string> SimProcess::outputLines() const
{
    std::vector<std::string> lines;
    std::istringstream stream(output_);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
