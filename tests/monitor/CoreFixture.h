#pragma once
// A monitor core made in a temporary folder, with a settings file the test
// writes, a wall clock and a monotonic counter the test moves, and a
// listener that writes down every notice.
#include "monitor/Event.h"
#include "monitor/MonitorCore.h"
#include "monitor/MonitorObserver.h"
#include "monitor/Reading.h"
#include "serial/UsbAdapters.h"
#include "support/ExampleReports.h"
#include "support/FakeCounter.h"
#include "support/FakeWallClock.h"
#include "support/TempDir.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Every notice as a short line ("decoded shown", an event's kind with its
// port: "port_lost 5", ...), every event, and the last reading.
class NoticeLog : public MonitorObserver {
public:
    QStringList notices;
    std::vector<Event> events;
    std::optional<Reading> lastReading;

private:
    void eventHappened(const Event& event) override
    {
        events.push_back(event);
        const QString kind = QString::fromUtf8(EventKindName(event.kind));
        notices << (event.port ? QStringLiteral("%1 %2").arg(kind).arg(*event.port) : kind);
    }
    void reportArrived() override { notices << QStringLiteral("arrived"); }
    void reportDecoded(const Reading& reading, bool shown) override
    {
        lastReading = reading;
        notices << (shown ? QStringLiteral("decoded shown") : QStringLiteral("decoded"));
    }
    void reportRefused(int ngCount) override { notices << QStringLiteral("refused %1").arg(ngCount); }
    void countersReset() override { notices << QStringLiteral("reset"); }
    void historyFailed(int error) override { notices << QStringLiteral("history failed %1").arg(error); }
    void problem(const QString& message) override { notices << QStringLiteral("problem: ") + message; }
};

class CoreFixture : public ::testing::Test {
protected:
    // Settings naming a history file in the temporary folder; `extra` lines
    // are added under their own sections. Loads and starts the core.
    MonitorCore& Start(const QByteArray& extra = {});
    // The same with the port COM<port> on a device path of the test's.
    MonitorCore& StartOnDevice(int port, const QString& device, const QByteArray& extra = {});

    QStringList HistoryTexts() const;
    void AdvanceSeconds(int seconds) { counter.ticks += seconds * counter.ticksPerSecond; }
    // Handles events until `done` holds; the limit only keeps a broken build
    // from hanging.
    static bool WaitFor(const std::function<bool()>& done);

    // Where the core's adapters named by identity are looked for, when the
    // test lays out its own sysfs and device folder.
    std::optional<SystemFolders> systemFolders;
    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    NoticeLog log;
    std::unique_ptr<MonitorCore> core;
};
