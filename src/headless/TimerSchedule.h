#pragma once
// The timers of one thread's event loop, kept in plain C++ so that a test can
// drive them with its own time. A timer is due once its interval has passed
// since it started or last fired; a timer that fell behind fires once and
// goes on from the time it fired, instead of firing again and again to
// catch up.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class QObject;

class TimerSchedule {
public:
    using Clock = std::chrono::steady_clock;

    struct Timer {
        int id;
        std::chrono::milliseconds interval;
        int type;  // Qt::TimerType, kept for the loop's listing
        QObject* object;
        Clock::time_point due;
        bool firing = false;  // its event is being delivered: never twice at once
    };

    void add(int id, std::chrono::milliseconds interval, int type, QObject* object, Clock::time_point now);
    bool remove(int id);
    bool removeAllOf(const QObject* object);
    std::vector<const Timer*> timersOf(const QObject* object) const;

    // The timers due at `now`, earliest first; each fires at most once per
    // call, even with a zero interval.
    std::vector<int> dueAt(Clock::time_point now) const;
    // How long the loop may sleep before the next timer is due: zero when one
    // is due already, none when no timer waits.
    std::optional<std::chrono::milliseconds> sleepFrom(Clock::time_point now) const;
    // Milliseconds left until `id` is due (0 when due), -1 for no such timer.
    int remaining(int id, Clock::time_point now) const;

    // Marks `id` as firing and sets its next due time; the object to tell,
    // or null when the timer is gone, not yet due or firing already.
    QObject* startFiring(int id, Clock::time_point now);
    void finishFiring(int id);

private:
    void insert(Timer timer);
    Timer* find(int id);
    const Timer* find(int id) const;

    std::vector<Timer> timers_;
};
