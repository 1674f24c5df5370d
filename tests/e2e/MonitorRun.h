#pragma once

#include "HistoryLog.h"
#include "LineRelay.h"
#include "MonitorFolder.h"
#include "SimSummary.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The simulator and the real program, started in a monitor folder: the
// program headless on the offscreen platform, its port a line relay that
// lets the simulator's reports through once the program has opened it. The waits have generous limits as safety nets only; what a
// test checks is what the history file holds, never how long it took.
class MonitorRun {
public:
    static constexpr std::chrono::seconds Patience{30};
    // With its window on the offscreen platform, or headless with no
    // display and no Qt platform named at all.
    enum class Mode { Window, Headless };

    explicit MonitorRun(const MonitorFolder& folder);

    // Starts the simulator, waiting for its reader; `arguments` follow its
    // own --link, --wait-for-reader and --quiet. False if it made no line.
    bool startSimulator(const std::vector<std::string>& arguments);
    // Starts the program and, once its history says that its port is
    // open, lets the simulator's bytes through. False if the port never
    // opened.
    bool startMonitor(std::optional<LineRelay::Pace> pace = std::nullopt, Mode mode = Mode::Window);
    // Starts the program only, with `arguments`; it opens what its settings
    // file names.
    void startProgram(Mode mode, const std::vector<std::string>& arguments = {});
    // Waits until the history holds `count` records of an opened port 1.
    bool waitForPortOpened(long long count = 1) const;

    // Waits for the simulator to end and reads its summary line.
    std::optional<SimSummary> waitForSimulator();
    // Reads the history file again and again until `done` holds for it;
    // false if it never did within the limit.
    bool waitForHistory(const std::function<bool(const HistoryLog&)>& done,
                        std::chrono::steady_clock::duration limit = Patience) const;
    // Waits until the program has said `text` on its standard error.
    bool waitForMessage(const std::string& text, std::chrono::steady_clock::duration limit = Patience) const;
    // Waits until `done` holds, taking in the program's output meanwhile.
    bool waitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit = Patience) const;
    // Sends the signal and waits for the program's exit status.
    std::optional<int> stopMonitor(int signal);

    HistoryLog history() const;
    ChildProcess& monitor() { return *monitor_; }
    ChildProcess& simulator() { return *simulator_; }
    LineRelay& relay() { return relay_; }
    // Both programs' output, for a failure message.
    std::string diagnostics();

private:
    const MonitorFolder& folder_;
    LineRelay relay_;
    std::unique_ptr<ChildProcess> simulator_;
    std::unique_ptr<ChildProcess> monitor_;
};
