#pragma once
// The timers of one thread's event loop, kept in plain C++ so that a test can
// drive them with its own time. A timer is due once its interval has passed
// since it started or last fired; a timer that fell behind fires once and
// goes on from the time it fired, instead of firing again and again to
// catch up. A coarse timer may fire a little early when the loop is awake
// anyway: the recorder's once-a-second timers then ride on the wake-ups of
// the reports instead of waking the process on their own.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class QObject;

class TimerSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // The values of Qt::TimerType. Coarse: within 5 % of the interval;
    // very coarse: within half a second.
    enum class Accuracy { Precise = 0, Coarse = 1, VeryCoarse = 2 };

    struct Timer {
        int id;
        std::chrono::milliseconds interval;
        Accuracy accuracy;
        QObject* object;
        Clock::time_point due;
        bool firing = false;  // its event is being delivered: never twice at once
    };

    void add(int id, std::chrono::milliseconds interval, Accuracy accuracy, QObject* object, Clock::time_point now);
    bool remove(int id);
    bool removeAllOf(const QObject* object);
    std::vector<const Timer*> timersOf(const QObject* object) const;

    // The timers that may fire at `now`, earliest first; each fires at most
    // once per call, even with a zero interval.
    std::vector<int> dueAt(Clock::time_point now) const;
    // How long the loop may sleep before the next timer is due (never early):
    // zero when one is due already, none when no timer waits.
    std::optional<std::chrono::milliseconds> sleepFrom(Clock::time_point now) const;
    // Milliseconds left until `id` is due (0 when due), -1 for no such timer.
    int remaining(int id, Clock::time_point now) const;

    // Marks `id` as firing and sets its next due time; the object to tell,
    // or null when the timer is gone, may not fire yet or is firing already.
    QObject* startFiring(int id, Clock::time_point now);
    void finishFiring(int id);

private:
    void insert(Timer timer);
    Timer* find(int id);
    const Timer* find(int id) const;

    std::vector<Timer> timers_;
};
