#pragma once
// The reading store: every decoded report of the monitor core (shown or
// not) becomes a row of the SQLite file beside the history, equal reports
// folded into one row, with the events around them (the port, the unit's
// silence, remarks, alarm and status records, problems). No window.
//
// On the core's thread it only hands things over (StoreInbox); the writing
// runs on a thread of its own (StoreWriter), asked once a second, or at
// every report with [Store] SyncEachReport, so that neither a fast line nor
// a slow disk holds up reception. What the writer must tell (a file that
// cannot be written and is written again, readings that could not be
// stored) is told through the core (a system record and a problem() notice)
// at the next tick. The file follows the history file's name.
#include "monitor/MonitorObserver.h"
#include "settings/Settings.h"
#include "store/StoreInbox.h"
#include "store/StoreWriter.h"

#include <QObject>
#include <string>
#include <thread>

class MonitorCore;
class QTimer;

class ReadingStore : public QObject, public MonitorObserver {
    Q_OBJECT

public:
    // Observes the core from here on, with its [Store] settings as loaded.
    explicit ReadingStore(MonitorCore& core, const ReadingStoreOptions& options = {}, QObject* parent = nullptr);
    // Writes what waits, if it can, and stops observing.
    ~ReadingStore() override;

    // Once a second: the writer writes what waits (or retries after a
    // failure), then takes one step of retention as of `nowMs`; what it had
    // to tell since the last tick is told. Without the store's own timer
    // the writing runs here, before this returns.
    void Tick(std::int64_t nowMs);

    const std::string& path() const { return path_; }
    bool failing() const { return writer_.failing(); }
    // Readings handed over and not yet written to the file.
    std::int64_t pendingRows() { return static_cast<std::int64_t>(inbox_.waitingReports() + writer_.pendingRows()); }

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    void eventHappened(const Event& event) override;

    void FollowHistoryName();
    // Without a thread of its own, the writer does what was asked now.
    void WriteHere();
    void TellNotices();

    MonitorCore& core_;
    StoreSettings settings_;
    ReadingStoreOptions options_;
    StoreInbox inbox_;
    StoreWriter writer_;  // the writer thread's from the start to its end
    std::thread thread_;
    QString logName_;   // the history's, as the core names it
    std::string path_;  // empty while the history has no name
    QTimer* tick_ = nullptr;
};
