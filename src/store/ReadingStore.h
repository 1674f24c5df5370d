#pragma once
// The reading store's writer: every decoded report of the monitor core
// (shown or not) becomes a row of the SQLite file beside the history, equal
// reports folded into one row, with the events around them (the port, the
// unit's silence, remarks, alarm and status records, problems). No window;
// lives on the core's thread.
//
// Rows are written in batches, one transaction a second (Tick), or one per
// report with [Store] SyncEachReport. A file that cannot be opened or
// written is told once through the core (a system record and a problem()
// notice); the rows wait in memory, the oldest dropped beyond an hour's worth
// and counted, and every tick tries again until a batch goes in, which is
// told too. Retention deletes rows older than [Store] KeepDays and, while
// the data is larger than [Store] MaxMegabytes, the oldest rows, a few
// thousand per tick in a short transaction of its own, so that recording
// never waits for it. The file follows the history file's name.
#include "monitor/MonitorObserver.h"
#include "settings/Settings.h"
#include "store/PendingRows.h"

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class AlarmTracker;
class MonitorCore;
class QTimer;
class StoreDatabase;

struct ReadingStoreOptions {
    bool ownTimer = true;                       // false: the test calls Tick()
    std::size_t pendingRowLimit = 132 * 3600;   // an hour at line rate
    std::size_t pendingEventLimit = 10000;
    int trimStepRows = 2000;                    // rows deleted per tick at most
    // Rows per transaction: a backlog goes in over several ticks, so that
    // no write holds up the reception for long; while the file fails, a
    // retry risks only a few rows' work.
    std::size_t rowsPerTransaction = 5000;
    std::size_t rowsPerRetry = 200;
};

class ReadingStore : public QObject, public MonitorObserver {
    Q_OBJECT

public:
    // Observes the core from here on, with its [Store] settings as loaded.
    explicit ReadingStore(MonitorCore& core, const ReadingStoreOptions& options = {}, QObject* parent = nullptr);
    // Writes what waits, if it can, and stops observing.
    ~ReadingStore() override;

    // Keeps the tracker's alarm and status records, [Alarm] Records or not.
    void follow(AlarmTracker& alarms);

    // Once a second: the waiting batch (or the retry after a failure), then
    // one step of retention as of `nowMs`.
    void Tick(std::int64_t nowMs);

    const std::string& path() const { return path_; }
    bool failing() const { return failing_; }

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void portOpened(int port) override;
    void portOpenFailed(int port) override;
    void portLost(int port) override;
    void portReopened(int port) override;
    void unitSilent(int seconds) override;
    void reportsResumed() override;
    void recordWritten(int recordType, std::string_view text) override;
    void historyFailed(int error) override;
    void historyRecovered() override;
    void problem(const QString& message) override;

    void AddEvent(const char* kind, std::string text);
    void AddEventOfLastRecord(const char* kind);
    void FollowHistoryName();
    void Flush();
    bool WriteWaiting(std::string& error);
    void Trim(std::int64_t nowMs);
    void Failed(const std::string& error);
    void Succeeded();

    MonitorCore& core_;
    StoreSettings settings_;
    ReadingStoreOptions options_;
    PendingRows pending_;
    std::unique_ptr<StoreDatabase> db_;
    QString logName_;   // the history's, as the core names it
    std::string path_;  // empty while the history has no name
    std::string lastSystemText_;  // UTF-8; the notice after a record names it
    bool failing_ = false;
    bool fileRemoved_ = false;  // under our feet, since the last write
    QTimer* tick_ = nullptr;
};
