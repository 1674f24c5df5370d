#pragma once
// The reading store's writing: what the inbox brought is folded into
// waiting rows and written into the file in transactions of a few thousand
// rows, one after the other until nothing waits, so that a fast line never
// leaves a backlog behind. Lives on the writer's own thread (in tests, on
// the caller's); what the operator must be told goes back through the inbox.
//
// A file that cannot be opened or written is told once; the rows wait, the
// oldest dropped beyond the limit, and every tick retries with a few rows
// until a batch goes in, which is told too. Drops are told with their count,
// at most once a minute. Retention deletes a few thousand rows per tick in
// a short transaction of its own.
#include "settings/Settings.h"
#include "store/PendingRows.h"
#include "store/StoreInbox.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class StoreDatabase;

struct ReadingStoreOptions {
    bool ownTimer = true;                       // false: the test calls Tick() and the writing runs in it
    std::size_t pendingRowLimit = 132 * 3600;   // an hour at line rate
    std::size_t pendingEventLimit = 10000;
    // Reports handed over while the writer is held up (a stalled disk):
    // beyond this the newest are refused.
    std::size_t inboxReportLimit = 132 * 3600;
    int trimStepRows = 2000;                    // rows deleted per tick at most
    // Rows per transaction: a backlog goes in as several, so that readers
    // see it grow and a failure costs one transaction's work.
    std::size_t rowsPerTransaction = 5000;
    // While the file fails, a retry risks only a few rows' work.
    std::size_t rowsPerRetry = 200;
};

class StoreWriter {
public:
    StoreWriter(const StoreSettings& settings, const ReadingStoreOptions& options, StoreInbox& inbox);
    ~StoreWriter();

    // Takes in what the batch brought and does what it asks.
    void handle(const InboxBatch& batch);
    // Writes everything that waits, as long as the file takes it; untold.
    void finish();

    bool failing() const { return failing_; }
    // Rows taken in and not yet written; read from any thread.
    std::size_t pendingRows() const { return pendingRows_; }

private:
    void Add(const InboxItem& item);
    void Follow(const std::string& path);
    void Flush();
    bool WriteWaiting(std::string& error);
    void Trim(std::int64_t nowMs);
    void TellDrops(std::int64_t nowMs);
    void Failed(const std::string& error);
    void Succeeded();

    StoreSettings settings_;
    ReadingStoreOptions options_;
    StoreInbox& inbox_;
    PendingRows pending_;
    std::unique_ptr<StoreDatabase> db_;
    std::string path_;  // empty while the history has no name
    std::atomic<bool> failing_ = false;
    std::atomic<std::size_t> pendingRows_ = 0;
    bool fileRemoved_ = false;  // under our feet, since the last write
    std::int64_t untoldReports_ = 0, untoldEvents_ = 0;
    std::optional<std::int64_t> dropsToldMs_;
};
