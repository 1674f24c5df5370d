#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The simulator as a child process. These tests all wait with the same
// generous limit, so the waits here need no limit of their own.
class SimProcess : public ChildProcess {
public:
    static constexpr auto Patience = std::chrono::seconds(10);

    explicit SimProcess(const std::vector<std::string>& arguments)
        : ChildProcess(Launch{QUENMARK_UNIT_SIM, arguments, {}, {}})
    {
    }

    std::optional<std::string> waitForLine(const std::string& prefix)
    {
        return ChildProcess::waitForLine(prefix, Patience);
    }
    std::optional<int> waitForExit() { return ChildProcess::waitForExit(Patience); }

    // Every output line, the last one even without its line end.
    std::vector<std::string> outputLines() const
    {
        std::vector<std::string> lines;
        std::istringstream stream(output());
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
};
