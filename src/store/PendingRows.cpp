#include "store/PendingRows.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool SameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameReport(const StoreRow& row, const ReportValues& values, std::uint8_t status1, std::uint8_t status2)
{
    if (row.status1 != status1 || row.status2 != status2)
        return false;
    for (std::size_t i = 0; i < ReportValueCount; ++i)
        if (!SameValue(row.values[i], values[i]))
            return false;
    return true;
}

std::int64_t NextAfter(const StoreRow& row)
{
    return row.seq + row.repeats + 1;
}

}  // namespace

void PendingRows::addReport(std::int64_t timeMs, const ReportValues& values, std::uint8_t status1,
                            std::uint8_t status2)
{
    if (!rows_.empty() && SameReport(rows_.back(), values, status1, status2)) {
        ++rows_.back().repeats;
        rows_.back().lastMs = timeMs;
        return;
    }
    if (rows_.empty() && lastWritten_ && SameReport(*lastWritten_, values, status1, status2)) {
        StoreRow update = *lastWritten_;
        ++update.repeats;
        update.lastMs = timeMs;
        rows_.push_back(update);
        return;
    }
    rows_.push_back({0, timeMs, timeMs, 0, values, status1, status2});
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
    const StoreRow& oldest = rows_.front();
    if (oldest.seq == 0) {
        droppedReports_ += oldest.repeats + 1;
        skippedNumbers_ += oldest.repeats + 1;
        return;
    }
    // Numbered already: its numbers stay used. An update of the last
    // written row loses only the repeats the file does not have yet.
    const bool update = lastWritten_ && lastWritten_->seq == oldest.seq;
    droppedReports_ += update ? oldest.repeats - lastWritten_->repeats : oldest.repeats + 1;
    nextFree_ = std::max(*nextFree_, NextAfter(oldest));
}

void PendingRows::number(std::int64_t firstFree)
{
    std::int64_t next = nextFree_.value_or(firstFree) + std::exchange(skippedNumbers_, 0);
    for (StoreRow& row : rows_) {
        if (row.seq == 0)
            row.seq = next;
        next = std::max(next, NextAfter(row));
    }
    nextFree_ = next;
}

void PendingRows::written(std::size_t rowCount)
{
    if (rowCount > 0)
        lastWritten_ = rows_[rowCount - 1];
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(rowCount));
    events_.clear();
}

void PendingRows::forgetWritten()
{
    lastWritten_.reset();
    nextFree_.reset();
    skippedNumbers_ = 0;
    for (StoreRow& row : rows_)
        row.seq = 0;
}

std::int64_t PendingRows::takeDroppedReports()
{
    return std::exchange(droppedReports_, 0);
}

std::int64_t PendingRows::takeDroppedEvents()
{
    return std::exchange(droppedEvents_, 0);
}
