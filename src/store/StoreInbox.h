#pragma once
// What the core's thread hands over to the store's writer: reports, events
// and changes of the file's name, in the order they came, and the requests
// to write them. The core's thread never waits here for more than the
// moment it takes to append; the writer takes everything at once. Beyond
// `reportLimit` reports waiting here (the writer is stuck), newer ones are
// refused and counted. The writer's notices for the operator go back the
// other way, to be told on the core's thread.
#include "monitor/Event.h"
#include "store/PendingRows.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct InboxReport {
    std::int64_t seq = 0, timeMs = 0;
    ReportValues values{};
    std::uint8_t status1 = 0, status2 = 0;
};

// The file from now on; empty while the history has no name.
struct InboxPath {
    std::string path;
};

using InboxItem = std::variant<InboxReport, StoreEvent, InboxPath>;

struct InboxBatch {
    std::vector<InboxItem> items;
    std::optional<std::int64_t> tickMs;  // the once-a-second write and retention, as of then
    bool sync = false;                   // written at once, without retention
    std::int64_t refusedReports = 0;
    bool stop = false;
};

// What the writer tells the operator: a failure or its end.
struct StoreNotice {
    EventKind kind = EventKind::StoreFailed;  // StoreFailed or StoreRecovered
    std::string text;
};

class StoreInbox {
public:
    explicit StoreInbox(std::size_t reportLimit) : reportLimit_(reportLimit) {}

    // --- the core's thread ------------------------------------------------
    void add(InboxItem item);
    // Asks for a write: the tick's (with retention) or one at once.
    void requestTick(std::int64_t nowMs);
    void requestSync();
    void requestStop();
    std::vector<StoreNotice> takeNotices();
    // Reports handed over and not yet taken by the writer.
    std::size_t waitingReports();

    // --- the writer's thread ------------------------------------------------
    // Everything handed over so far; waits for a request first when `wait`.
    InboxBatch take(bool wait);
    void tell(StoreNotice notice);

private:
    std::size_t reportLimit_;
    std::mutex mutex_;
    std::condition_variable requested_;
    InboxBatch waiting_;
    std::size_t waitingReports_ = 0;
    std::vector<StoreNotice> notices_;
};
