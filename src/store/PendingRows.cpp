/*
 * Folds arriving reports into waiting rows and keeps both queues within their limits. A report is
 * compared with the newest waiting row or, when none waits, with the last row written; if neither
 * fits it starts a row of its own. The caller writes from the front of rows() and calls written()
 * after the commit, which keeps the last of those rows for later folding.
 */
#include "store/PendingRows.h"

#include <cmath>
#include <utility>

namespace {

bool SameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::int64_t NextAfter(const StoreRow& row)
{
    // A row with seq 10 and repeats 2 holds the reports 10, 11 and 12, so 13 is next.
    return row.seq + row.repeats + 1;
}

// Equal and next: a number skipped between them (dropped, or lost in a
// crash) ends the fold, so a row always holds consecutive numbers.
bool Continues(const StoreRow& row, std::int64_t seq, const ReportValues& values, std::uint8_t status1,
               std::uint8_t status2)
{
    if (seq != NextAfter(row) || row.status1 != status1 || row.status2 != status2)
        return false;
    for (std::size_t i = 0; i < ReportValueCount; ++i)
        if (!SameValue(row.values[i], values[i]))
            return false;
    return true;
}

}  // namespace

void PendingRows::addReport(std::int64_t seq, std::int64_t timeMs, const ReportValues& values,
                            std::uint8_t status1, std::uint8_t status2)
{
    if (!rows_.empty() && Continues(rows_.back(), seq, values, status1, status2)) {
        ++rows_.back().repeats;
        rows_.back().lastMs = timeMs;
        return;
    }
    // Only while no row waits is the written row the newest one. The copy keeps its seq and first
    // time, by which the database finds the row to update.
    if (rows_.empty() && lastWritten_ && Continues(*lastWritten_, seq, values, status1, status2)) {
        StoreRow update = *lastWritten_;
        ++update.repeats;
        update.lastMs = timeMs;
        rows_.push_back(update);
        return;
    }
    rows_.push_back({seq, timeMs, timeMs, 0, values, status1, status2});
    DropBeyondLimits();
}

void PendingRows::addEvent(StoreEvent event)
{
    events_.push_back(std::move(event));
    DropBeyondLimits();
}

void PendingRows::DropBeyondLimits()
{
    while (rows_.size() > rowLimit_) {
        // Counted before the pop, because the count reads the front row.
        DropOldestRow();
        rows_.pop_front();
    }
    while (events_.size() > eventLimit_) {
        ++droppedEvents_;
        events_.pop_front();
    }
}

void PendingRows::DropOldestRow()
{
    // An update of the last written row loses only the repeats the file
    // does not have yet.
    const StoreRow& oldest = rows_.front();
    const bool update = lastWritten_ && lastWritten_->seq == oldest.seq;
    // If the file has repeats 4 and the waiting update 6, 2 reports are lost; a row never written
    // with repeats 6 loses 7, its first report included.
    droppedReports_ += update ? oldest.repeats - lastWritten_->repeats : oldest.repeats + 1;
}

void PendingRows::written(std::size_t rowCount)
{
    // Copied before the erase removes it. With a count of 0 the earlier written row stays.
    if (rowCount > 0)
        lastWritten_ = rows_[rowCount - 1];
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(rowCount));
    events_.clear();
}

void PendingRows::forgetWritten()
{
    // Otherwise a repeat could carry a copy of the old file's row into the new file.
    lastWritten_.reset();
}

std::int64_t PendingRows::takeDroppedReports()
{
    return std::exchange(droppedReports_, 0);
}

std::int64_t PendingRows::takeDroppedEvents()
{
    return std::exchange(droppedEvents_, 0);
}
