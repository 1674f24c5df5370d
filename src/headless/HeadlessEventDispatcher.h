#pragma once
// The headless program's event loop: one poll over the descriptors that are
// watched and a wake-up descriptor, then the due timers. A recorder at line
// rate wakes for every report; this loop does only that work, where Qt's
// default loop goes through glib's sources and their bookkeeping each time.
// Install it before the application object is made. Everything but wakeUp()
// and interrupt() runs on the thread it was installed for.
#include "headless/TimerSchedule.h"

#include <QAbstractEventDispatcher>
#include <atomic>
#include <deque>
#include <poll.h>
#include <vector>

class HeadlessEventDispatcher final : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    // Throws std::system_error when its wake-up descriptor cannot be made.
    HeadlessEventDispatcher();
    ~HeadlessEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    // The notifiers found ready by one poll, not yet told.
    using ReadyList = std::vector<QSocketNotifier*>;

    int pollOnce(bool includeNotifiers, int timeoutMs);
    void collectReady(int polled, ReadyList& ready);
    int activateNotifiers(int polled);
    int activateTimers();
    int timeoutFor(bool canWait, bool includeTimers) const;
    void drainWakeUps();

    int wakeFd_ = -1;
    std::atomic<bool> wakeUpPending_{false};
    std::atomic<bool> interrupted_{false};
    std::vector<QSocketNotifier*> notifiers_;
    std::vector<pollfd> pollFds_;
    // One list for each round that is delivering, since a notifier's handler
    // may run the loop again: readyLists_[0] .. [delivering_ - 1].
    std::deque<ReadyList> readyLists_;
    std::size_t delivering_ = 0;
    TimerSchedule timers_;
};
