#pragma once
// The events since the program started, kept from its first moment for a
// dashboard opened later: the store writes a moment after an event is
// told, so the store alone would miss what came just before the window.
// A listener of the core, on its thread; no widgets.
#include "dashboard/EventRows.h"
#include "monitor/MonitorObserver.h"

#include <deque>

class RecentEvents : public MonitorObserver {
public:
    // Oldest first, at most EventRows::MaxRows.
    const std::deque<EventRow>& rows() const { return rows_; }

private:
    void eventHappened(const Event& event) override;

    std::deque<EventRow> rows_;
};
