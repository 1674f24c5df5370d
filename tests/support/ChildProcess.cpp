/*
 * Runs a program as a child process and gathers what it writes to its two output streams. The
 * constructor forks with both streams turned into pipes; nothing reads these in the background, so
 * waitForLine, waitForExit and collect empty them through collectFor. A descriptor of -1 marks a
 * closed pipe, and status_ stays empty until reap has taken the child's exit. The destructor kills
 * a child that still runs and waits for it.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The flag closes these descriptors at exec; the copies made by dup2 don't have it and stay open
// as the child's output.
void makePipe(int fds[2])
{
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
}

// Ours, with each NAME=VALUE of `extra` put in place of the same NAME.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra,
                                           const std::vector<std::string>& removed)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The '=' stays part of the name, so HOME= matches an added HOME=/b but leaves HOMEPAGE=x
        // alone.
        const auto name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const auto& added : extra)
            replaced = replaced || added.starts_with(name);
        for (const auto& gone : removed)
            replaced = replaced || name == gone + "=";
        if (!replaced)
            merged.push_back(text);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers reach into `texts`, which must stay alive and unchanged until execve.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads what is there; false once the writing end is closed.
bool drainInto(int& fd, std::string& text)
{
    char buffer[4096];
    for (;;) {
        const auto length = read(fd, buffer, sizeof buffer);
        if (length > 0) {
            text.append(buffer, static_cast<std::size_t>(length));
            continue;
        }
        // Empty for now or interrupted: the pipe stays open and the caller polls again.
        if (length < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        close(fd);
        fd = -1;
        return false;
    }
}

std::optional<std::string> lineStartingWith(const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    std::string line;
    // getline reaches the end of the text on an unfinished line, so "committed 13" isn't taken
    // while the rest of "committed 132" is on its way.
    while (std::getline(lines, line))
        if (!lines.eof() && line.starts_with(prefix))
            return line;
    return std::nullopt;
}

} // namespace

ChildProcess::ChildProcess(const Launch& launch)
{
    int out[2], err[2];
    makePipe(out);
    makePipe(err);
    // Everything that allocates memory is done before the fork, leaving the child only plain
    // system calls.
    std::vector<std::string> argumentTexts{launch.program};
    argumentTexts.insert(argumentTexts.end(), launch.arguments.begin(), launch.arguments.end());
    auto environmentTexts = mergedEnvironment(launch.environment, launch.removed);
    const auto argv = pointersTo(argumentTexts);
    const auto envp = pointersTo(environmentTexts);

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot start " + launch.program);
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (!launch.workingFolder.empty() && chdir(launch.workingFolder.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held its own writing ends open, it would never see the end of the output.
    close(out[1]);
    close(err[1]);
    outputFd_ = out[0];
    errorFd_ = err[0];
    fcntl(outputFd_, F_SETFL, O_NONBLOCK);
    fcntl(errorFd_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess()
{
    if (running()) {
        kill(pid_, SIGKILL);
        reap(0);
    }
    if (outputFd_ >= 0)
        close(outputFd_);
    if (errorFd_ >= 0)
        close(errorFd_);
}

bool ChildProcess::collectFor(int timeoutMs)
{
    pollfd fds[] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
        return false;
    // Any event counts, because a closed pipe may report only a hang-up and no data.
    if (fds[0].revents)
        drainInto(outputFd_, output_);
    if (fds[1].revents)
        drainInto(errorFd_, errors_);
    return true;
}

void ChildProcess::collect()
{
    if (outputFd_ >= 0 || errorFd_ >= 0)
        collectFor(0);
}

std::optional<std::string> ChildProcess::waitForLine(const std::string& prefix, Duration limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (auto line = lineStartingWith(output_, prefix))
            return line;
        if (outputFd_ < 0 || Clock::now() >= deadline)
            return std::nullopt;
        collectFor(20);
    }
}

void ChildProcess::signal(int number) const
{
    // Once the child is reaped, its number may belong to another process.
    if (!status_)
        kill(pid_, number);
}

bool ChildProcess::reap(int options)
{
    int status = 0;
    const auto reaped = wait4(pid_, &status, options, &usage_);
    if (reaped != pid_)
        return false;
    // A child ended by SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

std::optional<int> ChildProcess::waitForExit(Duration limit)
{
    const auto deadline = Clock::now() + limit;
    while (!status_) {
        // A child blocked on a full pipe would never exit, so the pipes are emptied while waiting.
        collect();
        if (reap(WNOHANG))
            break;
        if (Clock::now() >= deadline)
            return std::nullopt;
        if (outputFd_ >= 0 || errorFd_ >= 0)
            collectFor(20);
        else
            usleep(20000);
    }
    // Takes what the child wrote between the last pass and its exit.
    collect();
    return status_;
}
