#pragma once
// What the store has taken in but not yet committed: reading rows, folded
// as they come, and events. Plain C++, so folding and numbering are tested
// without a database.
//
// A report equal to the last row (seven values, NaN equal to NaN, and both
// status bytes) is folded into it, also when that row is already written:
// then a copy with the new repeats and last time waits, and writing it
// updates the row in place. Rows are numbered when they are written
// (number()), because the first free number is only known once the file is
// open. Beyond `limit` waiting rows the oldest go and are counted; their
// numbers are skipped, so the gap shows.
#include "report/ReportValues.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

struct StoreRow {
    std::int64_t seq = 0;  // 0 until numbered
    std::int64_t timeMs = 0, lastMs = 0;
    int repeats = 0;
    ReportValues values{};
    std::uint8_t status1 = 0, status2 = 0;
};

struct StoreEvent {
    std::int64_t timeMs = 0;
    std::string kind;  // store_schema's kinds
    std::string text;  // UTF-8
};

class PendingRows {
public:
    PendingRows(std::size_t rowLimit, std::size_t eventLimit) : rowLimit_(rowLimit), eventLimit_(eventLimit) {}

    void addReport(std::int64_t timeMs, const ReportValues& values, std::uint8_t status1, std::uint8_t status2);
    void addEvent(StoreEvent event);

    bool empty() const { return rows_.empty() && events_.empty(); }
    const std::deque<StoreRow>& rows() const { return rows_; }
    const std::deque<StoreEvent>& events() const { return events_; }

    // Numbers the rows that have none, after the last numbered row or, when
    // nothing of this file was numbered yet, from `firstFree`.
    void number(std::int64_t firstFree);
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
    std::optional<std::int64_t> nextFree_;  // after the last numbered row
    std::int64_t skippedNumbers_ = 0;  // of dropped rows that had none yet
    std::int64_t droppedReports_ = 0, droppedEvents_ = 0;
};
