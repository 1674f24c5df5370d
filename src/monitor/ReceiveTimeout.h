#pragma once
// The receive time-out: started by the first bytes of a report, ended by the
// report. At line rate a report ends every few milliseconds, so ending the
// time-out only disarms it and its timer runs on: reports then cost no timer
// registration each. A timer that runs out while a later start is pending
// waits out the rest of that start's time.
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

class QTimer;

class ReceiveTimeout : public QObject {
    Q_OBJECT
public:
    // `timer` is the time-out's own; `elapsed` runs when a started time-out
    // ran its `length` without being stopped.
    ReceiveTimeout(QTimer& timer, std::chrono::milliseconds length, std::function<void()> elapsed);

    // A running time-out is not restarted.
    void start();
    // Disarms; the timer runs on, for the next start.
    void stop() { armed_ = false; }
    // Disarms and stops the timer: the time-out ran out.
    void end();
    bool running() const { return armed_; }

private:
    void timerRanOut();

    QTimer& timer_;
    std::chrono::milliseconds length_;
    std::function<void()> elapsed_;
    bool armed_ = false;
    // Set when the start found the timer running for an earlier one.
    std::optional<std::chrono::steady_clock::time_point> due_;
};
