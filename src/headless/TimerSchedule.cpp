/*
 * Keeps timers in a vector sorted by due time and tells the loop which may fire and how long it
 * may sleep. The loop takes ids from dueAt, then brackets each delivery with startFiring and
 * finishFiring; in between, the timer is marked as firing and passed over. Time is passed in by
 * the caller.
 */
#include "headless/TimerSchedule.h"

#include <algorithm>

using std::chrono::milliseconds;

namespace {

// How early a timer may fire when the loop is awake anyway.
milliseconds SlackOf(const TimerSchedule::Timer& timer)
{
    // A 1000 ms timer may fire 50 ms early when coarse and 500 ms early when very coarse; a very
    // coarse one of 400 ms, 200 ms early.
    switch (timer.accuracy) {
    case TimerSchedule::Accuracy::Precise:
        return milliseconds(0);
    case TimerSchedule::Accuracy::Coarse:
        return timer.interval / 20;
    case TimerSchedule::Accuracy::VeryCoarse:
        return std::min(timer.interval, milliseconds(1000)) / 2;
    }
    return milliseconds(0);
}

bool MayFire(const TimerSchedule::Timer& timer, TimerSchedule::Clock::time_point now)
{
    return !timer.firing && timer.due - SlackOf(timer) <= now;
}

} // namespace

void TimerSchedule::add(int id, milliseconds interval, Accuracy accuracy, QObject* object, Clock::time_point now)
{
    insert({id, interval, accuracy, object, now + interval});
}

// Kept in the order they fall due, so that the next one is at the front.
void TimerSchedule::insert(Timer timer)
{
    const auto place = std::upper_bound(timers_.begin(), timers_.end(), timer.due,
                                        [](Clock::time_point due, const Timer& other) { return due < other.due; });
    timers_.insert(place, timer);
}

bool TimerSchedule::remove(int id)
{
    return std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; }) > 0;
}

bool TimerSchedule::removeAllOf(const QObject* object)
{
    return std::erase_if(timers_, [object](const Timer& timer) { return timer.object == object; }) > 0;
}

// The pointers lead into timers_ and hold only until the schedule next changes.
std::vector<const TimerSchedule::Timer*> TimerSchedule::timersOf(const QObject* object) const
{
    std::vector<const Timer*> found;
    for (const Timer& timer : timers_)
        if (timer.object == object)
            found.push_back(&timer);
    return found;
}

std::vector<int> TimerSchedule::dueAt(Clock::time_point now) const
{
    std::vector<int> ids;
    // The scan cannot stop at the first timer that must wait: a precise one due in 10 ms waits,
    // while a coarse one of 1000 ms due in 40 ms may fire.
    for (const Timer& timer : timers_)
        if (MayFire(timer, now))
            ids.push_back(timer.id);
    return ids;
}

std::optional<milliseconds> TimerSchedule::sleepFrom(Clock::time_point now) const
{
    // A firing timer is passed over, since counting it would keep a nested loop from sleeping
    // while it cannot fire.
    const auto next = std::find_if(timers_.begin(), timers_.end(), [](const Timer& timer) { return !timer.firing; });
    if (next == timers_.end())
        return std::nullopt;
    if (next->due <= now)
        return milliseconds(0);
    // Rounded up: waking before the timer is due would only spin.
    return std::chrono::ceil<milliseconds>(next->due - now);
}

int TimerSchedule::remaining(int id, Clock::time_point now) const
{
    const Timer* timer = find(id);
    if (!timer)
        return -1;
    if (timer->due <= now)
        return 0;
    return static_cast<int>(std::chrono::ceil<milliseconds>(timer->due - now).count());
}

QObject* TimerSchedule::startFiring(int id, Clock::time_point now)
{
    const Timer* found = find(id);
    if (!found || !MayFire(*found, now))
        return nullptr;
    // Copied before the erase, which invalidates `found`; inserting it again keeps the order by
    // due time.
    Timer timer = *found;
    timers_.erase(timers_.begin() + (found - timers_.data()));
    timer.firing = true;
    timer.due += timer.interval;
    // With a 1000 ms interval and due at 5000, firing at 4960 gives 6000, so early firing does not
    // shift the rhythm; firing at 6200 gives 7200, and the missed turn is skipped.
    if (timer.due <= now)
        timer.due = now + timer.interval;
    insert(timer);
    return timer.object;
}

void TimerSchedule::finishFiring(int id)
{
    // Looked up by id because the handler may have removed the timer or moved it within the
    // vector.
    if (Timer* timer = find(id))
        timer->firing = false;
}

TimerSchedule::Timer* TimerSchedule::find(int id)
{
    const auto found = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& timer) { return timer.id == id; });
    return found == timers_.end() ? nullptr : &*found;
}

const TimerSchedule::Timer* TimerSchedule::find(int id) const
{
    return const_cast<TimerSchedule*>(this)->find(id);
}
