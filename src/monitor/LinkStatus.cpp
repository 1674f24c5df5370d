/*
 * Derives the link's state from three flags that events and decoded reports set, and picks the
 * matching time for when the trouble began. Nothing is stored as a state, so state() and sinceMs()
 * cannot disagree.
 */
#include "monitor/LinkStatus.h"

#include "monitor/Event.h"
#include "monitor/Reading.h"

LinkStatus::State LinkStatus::state() const
{
    // The order matters: a loss also clears open_, so testing open_ first would show a lost port
    // as merely not recording.
    if (lost_)
        return State::PortLost;
    if (!open_)
        return State::NotRecording;
    return silent_ ? State::NoReport : State::Recording;
}

std::optional<std::int64_t> LinkStatus::sinceMs() const
{
    switch (state()) {
    case State::PortLost: return lostMs_;
    case State::NoReport: return lastReportMs_.value_or(openedMs_);
    case State::NotRecording:
    case State::Recording: break;
    }
    return std::nullopt;
}

void LinkStatus::eventHappened(const Event& event)
{
    switch (event.kind) {
    case EventKind::PortOpened:
    case EventKind::PortReopened:
        open_ = true;
        lost_ = false;
        openedMs_ = event.timeMilliseconds;
        return;
    case EventKind::PortLost:
        open_ = false;
        lost_ = true;
        lostMs_ = event.timeMilliseconds;
        return;
    // A retry that fails while the port is lost leaves it lost since the loss.
    case EventKind::PortOpenFailed: open_ = false; return;
    case EventKind::Stopped: open_ = lost_ = false; return;
    // Opening and loss leave silent_ alone; only Resumed or a decoded report clears it.
    case EventKind::Silence: silent_ = true; return;
    case EventKind::Resumed: silent_ = false; return;
    default: return;
    }
}

void LinkStatus::reportDecoded(const Reading& reading, bool)
{
    lastReportMs_ = reading.timeMilliseconds;
    silent_ = false;
}
