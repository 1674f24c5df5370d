/*
 * Brings up the simulator, the program and the relay between them in a fixed order, takes the
 * first two down again, and prints results as name=value lines on stdout. A failed start throws
 * with the run's diagnostics, so no measurement begins on a half-started run.
 */
#include "BenchRun.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>

void start(MonitorFolder& folder, MonitorRun& run, const std::vector<std::string>& arguments,
           std::optional<LineRelay::Pace> pace, MonitorRun::Mode mode, const MonitorFolder::Options& options,
           const std::vector<std::string>& programArguments)
{
    folder.writeSettings(folder.settingsText(options));
    if (!run.startSimulator(arguments))
        throw std::runtime_error("the simulator made no line:\n" + run.diagnostics());
    run.startProgram(mode, programArguments);
    if (!run.waitForPortOpened())
        throw std::runtime_error("quenmark never opened its port:\n" + run.diagnostics());
    // Last, so the program already has its port open when the relay starts; without a pace the
    // reports aren't slowed to the line rate.
    run.relay().start(folder.simulatorLine().string(), pace);
}

void stop(MonitorRun& run)
{
    run.simulator().signal(SIGTERM);
    run.simulator().waitForExit(MonitorRun::Patience);
    // A bad exit is only reported on stderr, so the caller can still print its figures.
    if (run.stopMonitor(SIGTERM) != 0)
        std::fprintf(stderr, "quenmark did not end cleanly:\n%s", run.diagnostics().c_str());
}

void print(const std::string& name, double value, int decimals)
{
    std::printf("%s=%.*f\n", name.c_str(), decimals, value);
    // Flushed so that each figure shows at once even when stdout is a pipe.
    std::fflush(stdout);
}

void print(const std::string& name, long long value)
{
    std::printf("%s=%lld\n", name.c_str(), value);
    std::fflush(stdout);
}

void printTarget(const std::string& name, bool met, const std::string& target, double percent, double reference)
{
    // The caller decides `met`; the percentages are printed only on a miss.
    if (met)
        std::printf("%s=met (%s)\n", name.c_str(), target.c_str());
    else
        std::printf("%s=MISSED: %.2f %% of one core, the target is %s; a bare reader of the same line used %.2f %% "
                    "in the same window\n",
                    name.c_str(), percent, target.c_str(), reference);
    std::fflush(stdout);
}
