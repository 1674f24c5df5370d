/*
 * Reads the command line, opens the line and hands it to the simulator, whose status becomes the
 * exit status. Help and version are answered before any line is opened.
 */
#include "SimOptions.h"
#include "StopSignals.h"
#include "SymbolicLink.h"
#include "UnitLine.h"
#include "UnitSimulator.h"
#include "cli/CommandOptions.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

int simulate(const SimOptions& options)
{
    StopSignals stopSignals;
    const bool onDevice = !options.devicePath.empty();
    auto line = onDevice ? UnitLine::openDevice(options.devicePath) : UnitLine::openPseudoTerminal();
    // Declared after the line, so it is destroyed before the line it points to.
    std::unique_ptr<SymbolicLink> link;
    if (onDevice) {
        std::printf("device %s\n", line.devicePath().c_str());
    } else {
        link = std::make_unique<SymbolicLink>(options.linkPath, line.devicePath());
        std::printf("link %s -> %s\n", link->path().c_str(), line.devicePath().c_str());
    }
    // Flushed so that a program reading this through a pipe learns the path before reports start.
    std::fflush(stdout);
    return UnitSimulator(options, line, stopSignals).run();
}

} // namespace

int main(int argc, char* argv[])
{
    // A write to a closed socket then fails with an error that writeAll can report, instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    SimOptions options;
    try {
        options = SimOptions::parse({argv + 1, argv + argc});
    } catch (const std::invalid_argument& error) {
        return RefuseCommandLine("quenmark-unit-sim", error.what(), SimOptions::usageLine());
    }
    if (options.showHelp) {
        std::fputs(SimOptions::helpText().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::fputs(VersionText("quenmark-unit-sim").c_str(), stdout);
        return 0;
    }
    try {
        return simulate(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenmark-unit-sim: %s\n", error.what());
        return 1;
    }
}
