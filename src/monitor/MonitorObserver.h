#pragma once
// What the monitor core tells its listeners. Every notice runs on the core's
// thread, in the order things happened; a listener does its own work and
// never calls back into another listener. Each notice does nothing unless
// overridden.
#include <QString>
#include <string_view>

struct Event;
struct Reading;

class MonitorObserver {
public:
    virtual ~MonitorObserver() = default;

    // Something happened (Event.h): numbered, stamped and worded once, after
    // its history record if it has one.
    virtual void eventHappened(const Event& event) { (void)event; }

    // A complete report arrived, before it is dispatched.
    virtual void reportArrived() {}
    // Every complete report, decoded. `shown` when the monitor page is to
    // show it: analysis on and the change filter let it through; the received
    // counter counts exactly these.
    virtual void reportDecoded(const Reading& reading, bool shown) { (void)reading, (void)shown; }
    // A broken line was dropped; `ngCount` is the NG counter after it.
    virtual void reportRefused(int ngCount) { (void)ngCount; }
    virtual void countersReset() {}

    // A record went to the history (or waits for it, after an I/O error).
    // The text is code page 932 bytes.
    virtual void recordWritten(int recordType, std::string_view text) { (void)recordType, (void)text; }
    // That record could not be written; `error` is the errno. Told at each
    // record, where the history_failed event is told once.
    virtual void historyFailed(int error) { (void)error; }

    // Something the operator must be told that stops nothing (a bad setting).
    virtual void problem(const QString& message) { (void)message; }
    // An exception from a handler of the serial component.
    virtual void exceptionRaised(const QString& message) { (void)message; }
};
