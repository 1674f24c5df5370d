#pragma once
// What the store has taken in but not yet committed: reading rows, folded
// as they come, and events. Plain C++, so folding and numbering are tested
// without a database.
//
// A report equal to the last row (seven values, NaN equal to NaN, and both
// status bytes) and numbered right after it is folded into it, also when
// that row is already written: then a copy with the new repeats and last
// time waits, and writing it updates the row in place. Rows keep the
// numbers the core gave their reports. Beyond `limit` waiting rows the
// oldest go and are counted; their numbers stay unused, so the gap shows.
#include "report/ReportValues.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

struct StoreRow {
    std::int64_t seq = 0;  // the number of its first report
    std::int64_t timeMs = 0, lastMs = 0;
    int repeats = 0;
    ReportValues values{};
    std::uint8_t status1 = 0, status2 = 0;
};

struct StoreEvent {
    std::int64_t timeMs = 0;
    std::string kind;  // the event kind's name, "port_lost"
    std::string text;  // UTF-8
    std::int64_t seq = 0;     // the event's number; 0: none
    std::string name;         // the alarm's or lamp's name; empty: none
    std::optional<int> port;  // the port's number, where the event has one
    std::string user;         // the operator, where the event has one; empty: none
};

class PendingRows {
public:
    PendingRows(std::size_t rowLimit, std::size_t eventLimit) : rowLimit_(rowLimit), eventLimit_(eventLimit) {}

    void addReport(std::int64_t seq, std::int64_t timeMs, const ReportValues& values, std::uint8_t status1,
                   std::uint8_t status2);
    void addEvent(StoreEvent event);

    bool empty() const { return rows_.empty() && events_.empty(); }
    const std::deque<StoreRow>& rows() const { return rows_; }
    const std::deque<StoreEvent>& events() const { return events_; }

    // The first `rowCount` rows and every event were committed; the last
    // row written stays for folding.
    void written(std::size_t rowCount);
    // Another file from now on: nothing of it is written yet.
    void forgetWritten();

    // Reports and events dropped since the last call.
    std::int64_t takeDroppedReports();
    std::int64_t takeDroppedEvents();

private:
    void DropBeyondLimits();
    void DropOldestRow();

    std::size_t rowLimit_, eventLimit_;
    std::deque<StoreRow> rows_;
    std::deque<StoreEvent> events_;
    std::optional<StoreRow> lastWritten_;
    std::int64_t droppedReports_ = 0, droppedEvents_ = 0;
};
