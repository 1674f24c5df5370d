#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The simulator started as its own process, its standard output and error
// collected through pipes. Every wait has a generous limit as a safety net.
class SimProcess {
public:
    static constexpr auto Patience = std::chrono::seconds(10);

    explicit SimProcess(const std::vector<std::string>& arguments);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The first output line starting with `prefix`, once it has been printed.
    std::optional<std::string> waitForLine(const std::string& prefix);
    void signal(int number);
    // The exit status, or nothing if it did not end in time.
    std::optional<int> waitForExit();

    const std::string& output() const { return output_; }
    const std::string& errors() const { return errors_; }
    std::vector<std::string> outputLines() const;

private:
    bool collect(int timeoutMs);
    std::optional<std::string> findLine(const std::string& prefix) const;

    pid_t pid_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
    std::string output_;
    std::string errors_;
    std::optional<int> status_;
};
