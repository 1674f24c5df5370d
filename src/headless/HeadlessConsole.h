#pragma once
// The headless program's voice: what the window would show or ask goes to
// standard error, one clear line each, where the service manager keeps it.
#include "headless/ConsoleLine.h"
#include "monitor/MonitorObserver.h"

#include <cstdio>

class MonitorCore;
enum class EventKind : std::uint8_t;

// The journal's priority of the line an event gives.
LinePriority PriorityOf(EventKind kind);

class HeadlessConsole : public MonitorObserver {
public:
    HeadlessConsole(MonitorCore& core, std::FILE* out) : core_(core), out_(out) {}

    // One line, prefixed with the program's name.
    void say(LinePriority priority, const QString& text);

private:
    // Each event in its own words, a port's with the device it names, and
    // its number.
    void eventHappened(const Event& event) override;
    void exceptionRaised(const QString& message) override;

    QString device() const;

    MonitorCore& core_;
    std::FILE* out_;
};
