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

bool MonitorRun::startMonitor(std::optional<LineRelay::Pace> pace)
{
    const std::string folder = folder_.path().string();
    monitor_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
        folder_.executable().string(),
        {},
        folder,
        {"QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8", "XDG_RUNTIME_DIR=" + folder}});
    const bool opened = waitForHistory([](const HistoryLog& log) { return log.countSystem("Comm Open Complete Port.1") > 0; });
    if (opened)
        relay_.start(folder_.simulatorLine().string(), pace);
    return opened;
}

std::optional<SimSummary> MonitorRun::waitForSimulator()
{
    if (!simulator_->waitForExit(Patience))
        return std::nullopt;
    return SimSummary::parse(simulator_->waitForLine("sent ", {}).value_or(""));
}

bool MonitorRun::waitForHistory(const std::function<bool(const HistoryLog&)>& done,
                                std::chrono::steady_clock::duration limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (monitor_)
            monitor_->collect();
        if (done(history()))
            return true;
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
    return HistoryLog::read({folder_.rotatedHistoryFile(), folder_.historyFile()});
}

std::string MonitorRun::diagnostics()
{
    std::string text;
    for (auto* process : {simulator_.get(), monitor_.get()}) {
        if (!process)
            continue;
        process->collect();
        text += "--- " + std::string(process == monitor_.get() ? "quenmark" : "simulator") + " output:\n"
                + process->output() + process->errors();
    }
    return text;
}
