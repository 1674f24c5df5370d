#pragma once
// Whether the unit is being recorded, and since when it is not, in wall
// time: what a view that comes late (the dashboard, opened any time) needs
// to say "No report since 19:46:02". The core keeps one and tells it first,
// from its start on.
#include "monitor/MonitorObserver.h"

#include <cstdint>
#include <optional>

class LinkStatus : public MonitorObserver {
public:
    enum class State {
        NotRecording,  // no port open: not opened yet, its opening failed, or stopped
        Recording,
        NoReport,  // open, but the unit is silent
        PortLost,  // lost while open, and not open again yet
    };

    State state() const;
    // When the trouble began, in milliseconds since the epoch: the last
    // report (or the opening, when none came since) for NoReport, the loss
    // for PortLost; none for the other states.
    std::optional<std::int64_t> sinceMs() const;
    std::optional<std::int64_t> lastReportMs() const { return lastReportMs_; }

    void eventHappened(const Event& event) override;
    void reportDecoded(const Reading& reading, bool shown) override;

private:
    bool open_ = false;
    bool lost_ = false;
    bool silent_ = false;
    std::int64_t openedMs_ = 0;
    std::int64_t lostMs_ = 0;
    std::optional<std::int64_t> lastReportMs_;
};
