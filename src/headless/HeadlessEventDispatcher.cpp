/*
 * Runs one pass of the event loop at a time: posted events first, then one poll over the watched
 * descriptors and an eventfd, then the ready notifiers, then the due timers. The poll's timeout
 * comes from the timer schedule, and wakeUp() cuts the wait short by writing the eventfd. A
 * handler may run the loop again or remove notifiers and timers, so each round of notifiers has
 * its own list and a timer is looked up again just before it fires.
 */
#include "headless/HeadlessEventDispatcher.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

// registerTimer and registeredTimers cast between the two enumerations, so their values must
// agree.
static_assert(static_cast<int>(TimerSchedule::Accuracy::Coarse) == Qt::CoarseTimer
              && static_cast<int>(TimerSchedule::Accuracy::VeryCoarse) == Qt::VeryCoarseTimer);

// POLLHUP and POLLERR are not asked for, since poll reports them anyway.
short PollEventsOf(const QSocketNotifier* notifier)
{
    switch (notifier->type()) {
    case QSocketNotifier::Read:
        return POLLIN;
    case QSocketNotifier::Write:
        return POLLOUT;
    case QSocketNotifier::Exception:
        return POLLPRI;
    }
    return 0;
}

// A descriptor that hung up or failed is told to its reader and writer, so
// that they find out by their next read or write.
bool IsReady(const QSocketNotifier* notifier, short revents)
{
    switch (notifier->type()) {
    case QSocketNotifier::Read:
        return revents & (POLLIN | POLLHUP | POLLERR);
    case QSocketNotifier::Write:
        return revents & (POLLOUT | POLLERR);
    case QSocketNotifier::Exception:
        return revents & POLLPRI;
    }
    return false;
}

} // namespace

HeadlessEventDispatcher::HeadlessEventDispatcher()
    : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot make the event loop's wake-up descriptor");
}

HeadlessEventDispatcher::~HeadlessEventDispatcher()
{
    close(wakeFd_);
}

bool HeadlessEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    // Cleared before the posted events are sent, so an interrupt() from one of their handlers
    // still counts for this pass.
    interrupted_.store(false, std::memory_order_relaxed);
    emit awake();
    QCoreApplication::sendPostedEvents();

    const bool includeTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool includeNotifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    // An event posted from now on writes the wake-up descriptor, so the
    // poll below returns at once for it.
    const bool canWait = (flags & QEventLoop::WaitForMoreEvents) && !interrupted_.load(std::memory_order_relaxed);
    if (canWait)
        emit aboutToBlock();
    // Asked again because a slot of aboutToBlock may have called interrupt() as well.
    if (interrupted_.load(std::memory_order_relaxed))
        return false;

    const int polled = pollOnce(includeNotifiers, timeoutFor(canWait, includeTimers));
    int handled = 0;
    if (polled > 0 && includeNotifiers)
        handled += activateNotifiers(polled);
    // The time is read afresh here, so timers that fell due while the notifiers' handlers ran fire
    // in this same pass.
    if (includeTimers)
        handled += activateTimers();
    return handled > 0;
}

// In poll's terms: 0 returns at once, -1 waits until a descriptor is ready, which wakeUp() can
// bring about.
int HeadlessEventDispatcher::timeoutFor(bool canWait, bool includeTimers) const
{
    if (!canWait)
        return 0;
    if (!includeTimers)
        return -1;
    const auto sleep = timers_.sleepFrom(TimerSchedule::Clock::now());
    if (!sleep)
        return -1;
    // poll takes an int. A timer 30 days off is 2592000000 ms away, more than INT32_MAX
    // (2147483647); the poll then ends early, finds nothing due, and a later pass sleeps for the
    // rest.
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(sleep->count(), INT32_MAX));
}

// Returns how many descriptors became ready, the wake-up descriptor aside;
// the watched ones lead pollFds_, in the order of notifiers_.
int HeadlessEventDispatcher::pollOnce(bool includeNotifiers, int timeoutMs)
{
    pollFds_.clear();
    if (includeNotifiers)
        for (const QSocketNotifier* notifier : notifiers_)
            pollFds_.push_back({static_cast<int>(notifier->socket()), PollEventsOf(notifier), 0});
    // Last, so that pollFds_[i] belongs to notifiers_[i] for the entries before it.
    pollFds_.push_back({wakeFd_, POLLIN, 0});

    int ready = poll(pollFds_.data(), pollFds_.size(), timeoutMs);
    if (ready < 0) {
        // A signal's handler ran: the loop comes round again.
        if (errno != EINTR)
            qWarning("event loop: poll failed: %s", std::generic_category().message(errno).c_str());
        return 0;
    }
    if (pollFds_.back().revents & POLLIN) {
        drainWakeUps();
        // With two sockets and the wake-up descriptor ready, poll gives 3 and the caller gets 2.
        --ready;
    }
    return ready;
}

// Copies the ready notifiers out before any handler runs, because a handler may change notifiers_,
// and a nested pass refills pollFds_. `polled` counts down so that the scan ends at the last ready
// descriptor.
void HeadlessEventDispatcher::collectReady(int polled, ReadyList& ready)
{
    ReadyList closed;
    for (std::size_t i = 0; i + 1 < pollFds_.size() && polled > 0; ++i) {
        const short revents = pollFds_[i].revents;
        if (!revents)
            continue;
        --polled;
        if (revents & POLLNVAL)
            closed.push_back(notifiers_[i]);
        else if (IsReady(notifiers_[i], revents))
            ready.push_back(notifiers_[i]);
    }
    // A descriptor closed under its notifier would wake every poll.
    for (QSocketNotifier* notifier : closed) {
        qWarning("event loop: descriptor %d was closed while watched; it is no longer watched",
                 static_cast<int>(notifier->socket()));
        // Disabling calls unregisterSocketNotifier, which shortens notifiers_; done inside the
        // scan above, it would shift the indexes shared with pollFds_.
        notifier->setEnabled(false);
    }
}

int HeadlessEventDispatcher::activateNotifiers(int polled)
{
    // The lists are kept from round to round: a round at line rate then
    // allocates nothing. A deque, so that a deeper round's list never moves
    // this one.
    if (delivering_ == readyLists_.size())
        readyLists_.emplace_back();
    ReadyList& ready = readyLists_[delivering_];
    ready.clear();
    collectReady(polled, ready);
    // From here on unregisterSocketNotifier also searches this list, and a nested round takes the
    // next one.
    ++delivering_;
    // Also runs when an exception leaves the loop below, so delivering_ keeps matching the rounds
    // in progress.
    const auto done = qScopeGuard([this, &ready] {
        --delivering_;
        ready.clear();
    });
    int told = 0;
    for (std::size_t i = 0; i < ready.size(); ++i) {
        // Null when an earlier handler of this round stopped its watching.
        QSocketNotifier* const target = std::exchange(ready[i], nullptr);
        if (!target)
            continue;
        QEvent activation(QEvent::SockAct);
        // The handler may delete its own notifier, so target is not touched after this.
        QCoreApplication::sendEvent(target, &activation);
        ++told;
    }
    return told;
}

int HeadlessEventDispatcher::activateTimers()
{
    int fired = 0;
    for (const int id : timers_.dueAt(TimerSchedule::Clock::now())) {
        // An earlier handler may have removed this timer, or a nested pass may have fired it since
        // dueAt; startFiring then gives null.
        QObject* object = timers_.startFiring(id, TimerSchedule::Clock::now());
        if (!object)
            continue;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        timers_.finishFiring(id);
        ++fired;
    }
    return fired;
}

void HeadlessEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier)
{
    notifiers_.push_back(notifier);
}

// Entries in the rounds in progress become null instead of being erased, so the indexes those
// rounds are counting with stay right.
void HeadlessEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier)
{
    std::erase(notifiers_, notifier);
    for (std::size_t round = 0; round < delivering_; ++round)
        std::replace(readyLists_[round].begin(), readyLists_[round].end(), notifier,
                     static_cast<QSocketNotifier*>(nullptr));
}

void HeadlessEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object)
{
    timers_.add(timerId, std::chrono::milliseconds(interval), static_cast<TimerSchedule::Accuracy>(timerType), object,
                TimerSchedule::Clock::now());
}

bool HeadlessEventDispatcher::unregisterTimer(int timerId)
{
    return timers_.remove(timerId);
}

bool HeadlessEventDispatcher::unregisterTimers(QObject* object)
{
    return timers_.removeAllOf(object);
}

QList<QAbstractEventDispatcher::TimerInfo> HeadlessEventDispatcher::registeredTimers(QObject* object) const
{
    QList<TimerInfo> found;
    for (const TimerSchedule::Timer* timer : timers_.timersOf(object))
        found.append(TimerInfo(timer->id, static_cast<int>(timer->interval.count()),
                               static_cast<Qt::TimerType>(timer->accuracy)));
    return found;
}

int HeadlessEventDispatcher::remainingTime(int timerId)
{
    return timers_.remaining(timerId, TimerSchedule::Clock::now());
}

void HeadlessEventDispatcher::wakeUp()
{
    // One write wakes the poll; more before it runs would add nothing.
    if (wakeUpPending_.exchange(true, std::memory_order_acq_rel))
        return;
    // An eventfd takes 8-byte integers and adds them to its counter, which makes it readable.
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

void HeadlessEventDispatcher::interrupt()
{
    interrupted_.store(true, std::memory_order_relaxed);
    // The flag alone would not end a poll that is already waiting.
    wakeUp();
}

void HeadlessEventDispatcher::drainWakeUps()
{
    std::uint64_t count = 0;
    (void)!read(wakeFd_, &count, sizeof count);
    // Cleared after the read: the other way round, a wakeUp() in between would have its write
    // swallowed while the flag stayed set, and later calls would write nothing to a sleeping poll.
    // A call that comes before this store skips its write, but the loop is awake by then.
    wakeUpPending_.store(false, std::memory_order_release);
}
