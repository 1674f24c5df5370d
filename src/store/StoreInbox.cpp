/*
 * Keeps one waiting batch and one list of notices under a single mutex. Callers append items and
 * set request flags on the batch, and take() swaps it whole for an empty one. Adding an item wakes
 * nobody: only the three requests notify the waiting thread.
 */
#include "store/StoreInbox.h"

#include <utility>

void StoreInbox::add(InboxItem item)
{
    const std::lock_guard lock(mutex_);
    if (std::holds_alternative<InboxReport>(item)) {
        // Only reports are limited; events and path changes get in even when reports are refused.
        if (waitingReports_ >= reportLimit_) {
            ++waiting_.refusedReports;
            return;
        }
        ++waitingReports_;
    }
    waiting_.items.push_back(std::move(item));
}

void StoreInbox::requestTick(std::int64_t nowMs)
{
    {
        const std::lock_guard lock(mutex_);
        // A second tick before the next take() replaces the first, so late ticks merge into one.
        waiting_.tickMs = nowMs;
    }
    requested_.notify_one();
}

void StoreInbox::requestSync()
{
    {
        const std::lock_guard lock(mutex_);
        waiting_.sync = true;
    }
    requested_.notify_one();
}

void StoreInbox::requestStop()
{
    {
        const std::lock_guard lock(mutex_);
        waiting_.stop = true;
    }
    requested_.notify_one();
}

std::vector<StoreNotice> StoreInbox::takeNotices()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
}

InboxBatch StoreInbox::take(bool wait)
{
    std::unique_lock lock(mutex_);
    if (wait)
        requested_.wait(lock, [this] { return waiting_.tickMs || waiting_.sync || waiting_.stop; });
    waitingReports_ = 0;
    InboxBatch batch = std::exchange(waiting_, {});
    // A stop stays asked for.
    waiting_.stop = batch.stop;
    return batch;
}

void StoreInbox::tell(StoreNotice notice)
{
    const std::lock_guard lock(mutex_);
    notices_.push_back(std::move(notice));
}

std::size_t StoreInbox::waitingReports()
{
    std::lock_guard lock(mutex_);
    return waitingReports_;
}
