/*
 * Asks the kernel about a process by its pid and keeps no figures between calls, so a caller
 * measures a span by subtracting two CPU readings. CPU time comes from the process's clock, with
 * /proc as the fallback.
 */
#include "ProcessStats.h"

#include <fstream>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>

double ProcessStats::cpuSeconds() const
{
    // The process's CPU clock counts nanoseconds; /proc counts clock ticks.
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(pid_, &clock) == 0 && clock_gettime(clock, &used) == 0)
        return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text;
    if (!std::getline(in, text))
        return -1;
    // The command name may hold blanks; the fields after it do not.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skipped;
    // The text now starts at field 3, the state; skipping up to field 13 leaves user and system
    // time, fields 14 and 15, next.
    for (int field = 3; field <= 13; ++field)
        fields >> skipped;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    // At 100 ticks a second, 250 ticks give 2.5 seconds.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ProcessStats::peakResidentKib() const
{
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}
