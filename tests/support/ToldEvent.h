#pragma once
// Tells one listener an event as the core would, for tests of a listener
// without a port or a unit.
#include "monitor/Event.h"
#include "monitor/MonitorObserver.h"

#include <optional>

inline void Tell(MonitorObserver& listener, EventKind kind, std::optional<int> port = {})
{
    listener.eventHappened({.kind = kind, .port = port});
}
