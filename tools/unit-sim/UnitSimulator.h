#pragma once

#include "Fault.h"
#include "RandomFaults.h"
#include "SimOptions.h"
#include "SimTally.h"
#include "UnitState.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

class StopSignals;
class UnitLine;

// Sends the unit's reports and faults on the line at their times, takes the
// send console's bytes as the output setting and stops on a stop signal or
// after the requested number of good reports.
class UnitSimulator {
public:
    UnitSimulator(const SimOptions& options, UnitLine& line, StopSignals& stopSignals);

    // Returns the exit status; prints the summary line last.
    int run();

private:
    using Clock = std::chrono::steady_clock;

    void runLoop();
    bool countReached() const;
    std::optional<Fault> nextFault();
    bool sendGoodReport();
    bool sendFault(Fault fault);
    Clock::time_point pauseAfter(const Fault& fault) const;
    std::string faultBytes(const Fault& fault);
    bool writeAll(std::string_view bytes);
    bool waitUntil(Clock::time_point deadline);
    bool waitForReader();
    void serviceEvents(short lineEvents, short watchEvents, short signalEvents);
    void readCommands();
    void noteReaders();
    void drain();
    void say(SimOptions::Verbosity level, const std::string& text) const;

    const SimOptions& options_;
    UnitLine& line_;
    StopSignals& stopSignals_;
    UnitState unit_;
    RandomFaults randomFaults_;
    std::deque<Fault> queuedFaults_;
    SimTally tally_;
    bool stopping_ = false;
    Clock::time_point lastWriteEnd_{};
};
