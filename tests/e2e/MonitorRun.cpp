/*
 * Runs the simulator and the program as child processes, joined by the relay, and follows the
 * program through its history file. The constructor links the port to the relay's device. Call
 * startSimulator() before startMonitor(), which opens the simulator's link once the program has
 * recorded its port as open. The waits for history and messages share waitUntil(), which polls
 * until a condition holds or time runs out.
 */
#include "MonitorRun.h"

#include <thread>

MonitorRun::MonitorRun(const MonitorFolder& folder) : folder_(folder)
{
    std::filesystem::create_symlink(relay_.programDevice(), folder_.port());
}

bool MonitorRun::startSimulator(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{"--link", folder_.simulatorLine().string(), "--wait-for-reader", "--quiet"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    simulator_ = std::make_unique<ChildProcess>(ChildProcess::Launch{QUENMARK_UNIT_SIM, all, {}, {}});
    return simulator_->waitForLine("link ", Patience).has_value();
}

bool MonitorRun::startMonitor(std::optional<LineRelay::Pace> pace, Mode mode)
{
    startProgram(mode);
    const bool opened = waitForPortOpened();
    if (opened)
        relay_.start(folder_.simulatorLine().string(), pace);
    return opened;
}

void MonitorRun::startProgram(Mode mode, const std::vector<std::string>& arguments)
{
    const std::string folder = folder_.path().string();
    std::vector<std::string> all = arguments;
    std::vector<std::string> environment{"LC_ALL=C.UTF-8", "XDG_RUNTIME_DIR=" + folder};
    std::vector<std::string> removed;
    // Without a window the display variables are taken away; with one, Qt's offscreen platform
    // draws it without a display.
    if (mode == Mode::Headless) {
        all.insert(all.begin(), "--headless");
        removed = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    } else {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }
    monitor_ = std::make_unique<ChildProcess>(
        ChildProcess::Launch{folder_.executable().string(), all, folder, environment, removed});
}

bool MonitorRun::waitForPortOpened(long long count) const
{
    // Counts over the whole history, so a second opening is awaited with a `count` of 2, not 1.
    return waitForHistory(
        [count](const HistoryLog& log) { return log.countSystem("Comm Open Complete Port.1") >= count; });
}

std::optional<SimSummary> MonitorRun::waitForSimulator()
{
    if (!simulator_->waitForExit(Patience))
        return std::nullopt;
    // The process has ended by now, so its summary line is looked up with a zero limit.
    return SimSummary::parse(simulator_->waitForLine("sent ", {}).value_or(""));
}

bool MonitorRun::waitForHistory(const std::function<bool(const HistoryLog&)>& done,
                                std::chrono::steady_clock::duration limit) const
{
    return waitUntil([&] { return done(history()); }, limit);
}

bool MonitorRun::waitForMessage(const std::string& text, std::chrono::steady_clock::duration limit) const
{
    return waitUntil([&] { return monitor_ && monitor_->errors().find(text) != std::string::npos; }, limit);
}

bool MonitorRun::waitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Collected before the check, because waitForMessage() looks in the output gathered so
        // far.
        if (monitor_)
            monitor_->collect();
        if (done())
            return true;
        // Tested after the condition, so even a zero limit gives one check, and the last sleep is
        // followed by another.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::optional<int> MonitorRun::stopMonitor(int signal)
{
    monitor_->signal(signal);
    return monitor_->waitForExit(Patience);
}

HistoryLog MonitorRun::history() const
{
    // The rotated file is named first, so that its older records come before the current ones.
    return HistoryLog::read({folder_.rotatedHistoryFile(), folder_.historyFile()});
}

std::string MonitorRun::diagnostics()
{
    std::string text;
    // Either process may not have been started yet; its pointer is then null and it is skipped.
    for (auto* process : {simulator_.get(), monitor_.get()}) {
        if (!process)
            continue;
        process->collect();
        text += "--- " + std::string(process == monitor_.get() ? "quenmark" : "simulator") + " output:\n"
                + process->output() + process->errors();
    }
    return text;
}
