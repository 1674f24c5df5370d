#pragma once

#include "Fault.h"

#include <cstdint>
#include <string>
#include <vector>

// The command line of quenmark-unit-sim.
struct SimOptions {
    enum class Verbosity { Quiet, Normal, Verbose };

    std::string linkPath = "/tmp/quenmark-unit";
    std::string devicePath;           // empty: make a pseudo-terminal
    int intervalMs = 100;
    long long count = 0;              // good reports to send; 0: no end
    int settingPercent = 50;
    std::vector<Fault> faults;        // sent in this order, one after each good report
    int randomFaultPercent = 0;
    std::uint64_t randomStart = 1;
    int faultGapMs = 50;
    int recoverMs = 500;
    int drainMs = 2000;
    bool waitForReader = false;
    Verbosity verbosity = Verbosity::Normal;
    bool showHelp = false;
    bool showVersion = false;

    // Throws std::invalid_argument with a message for the user.
    static SimOptions parse(const std::vector<std::string>& arguments);
    static std::string usageLine();  // the first line of the help, with its line feed
    static std::string helpText();
};
