#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// A program started as a process of its own, in a working folder of its
// choosing, with its standard output and error collected through pipes.
// Every wait takes a limit, which is only a safety net: a process still
// running at the end is killed.
class ChildProcess {
public:
    using Duration = std::chrono::steady_clock::duration;

    struct Launch {
        std::string program;
        std::vector<std::string> arguments;
        std::string workingFolder;            // empty: this process's
        std::vector<std::string> environment = {}; // NAME=VALUE added to ours
        std::vector<std::string> removed = {};     // NAMEs taken out of ours
    };

    explicit ChildProcess(const Launch& launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return !status_; }

    // The first complete output line starting with `prefix`, once printed.
    std::optional<std::string> waitForLine(const std::string& prefix, Duration limit);
    void signal(int number) const;
    // The exit status (128 + signal number when a signal ended it), or
    // nothing if it did not end within the limit.
    std::optional<int> waitForExit(Duration limit);
    // Takes what the pipes hold now, so that a chatty child never blocks.
    void collect();

    const std::string& output() const { return output_; }
    const std::string& errors() const { return errors_; }
    // Valid once the process has ended: its CPU times and peak memory.
    const rusage& usage() const { return usage_; }

private:
    bool collectFor(int timeoutMs);
    bool reap(int options);

    pid_t pid_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
    std::string output_;
    std::string errors_;
    std::optional<int> status_;
    rusage usage_{};
};
