#pragma once
// The headless program's voice: what the window would show or ask goes to
// standard error, one clear line each, where the service manager keeps it.
#include "monitor/MonitorObserver.h"

#include <cstdio>

class MonitorCore;

class HeadlessConsole : public MonitorObserver {
public:
    HeadlessConsole(MonitorCore& core, std::FILE* out) : core_(core), out_(out) {}

    // One line, prefixed with the program's name.
    void say(const QString& text);

private:
    void portOpened(int port) override;
    void portOpenFailed(int port) override;
    void portLost(int port) override;
    void portReopened(int port) override;
    void unitSilent(int seconds) override;
    void reportsResumed() override;
    void historyFailed(int error) override;
    void historyRecovered() override;
    void problem(const QString& message) override;
    void exceptionRaised(const QString& message) override;

    QString device() const;

    MonitorCore& core_;
    std::FILE* out_;
    // An unwritable history fails at every record: said once until it
    // recovers or the error changes.
    int lastHistoryError_ = 0;
};
