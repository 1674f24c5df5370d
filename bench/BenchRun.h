#pragma once
// What the benchmark's measurements share: the line rate, the program
// started against the simulator, and the name=value lines they print.
#include "LineRelay.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

constexpr std::size_t ReportLength = 29;
// 38,400 bit/s with 8N1 framing is 3,840 bytes a second: 132 reports.
constexpr int LineRateReportsPerSecond = 132;
constexpr LineRelay::Pace LineRatePace{ReportLength,
                                       std::chrono::nanoseconds(1'000'000'000 / LineRateReportsPerSecond)};

// Starts the program in its own folder with the history `options` (by
// default every one on, the size check and rotation included) and the
// simulator with `arguments`; the program gets `programArguments`.
void start(MonitorFolder& folder, MonitorRun& run, const std::vector<std::string>& arguments,
           std::optional<LineRelay::Pace> pace = std::nullopt, MonitorRun::Mode mode = MonitorRun::Mode::Window,
           const MonitorFolder::Options& options = {}, const std::vector<std::string>& programArguments = {});
// Ends the simulator and the program with SIGTERM.
void stop(MonitorRun& run);

void print(const std::string& name, double value, int decimals);
void print(const std::string& name, long long value);
// Says whether a CPU figure met its target, beside the bare reader's.
void printTarget(const std::string& name, bool met, const std::string& target, double percent, double reference);
