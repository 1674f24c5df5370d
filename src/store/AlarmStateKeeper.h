#pragma once
// Keeps the alarm tracker's states in the reading store's file, so that an
// alarm left raised or unacknowledged is still there after a restart. Made
// after the settings are read and before the core starts: it restores what
// the file holds at once, then writes the states that are not Normal once a
// second after they changed, and at the end. Lives on the core's thread;
// a write never waits for another writer of the file: it is tried again at
// the next second.
#include <QObject>
#include <string>

class AlarmTracker;
class MonitorCore;
class QTimer;

class AlarmStateKeeper : public QObject {
public:
    AlarmStateKeeper(MonitorCore& core, AlarmTracker& tracker, QObject* parent = nullptr);
    // Writes a change not written yet, untold if it cannot.
    ~AlarmStateKeeper() override;

    // Writes the states if they changed since the last write.
    void flush();

private:
    void Restore();
    // The reading store's file, after the history's present name.
    std::string Path() const;
    bool Write(int busyTimeoutMs, std::string& error);

    MonitorCore& core_;
    AlarmTracker& tracker_;
    bool changed_ = false;
    bool failing_ = false;
    QTimer* tick_ = nullptr;
};
