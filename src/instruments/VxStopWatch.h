#pragma once
// A hidden panel that times an interval with the high-resolution counter and
// offers the elapsed time as hours, minutes, seconds and milliseconds. Idle,
// its refresh timer is stopped; timing, it refreshes the readings every 90 ms.
// Its caption never changes.
#include "instruments/BevelPanel.h"
#include "instruments/PerformanceCounter.h"
#include "instruments/StopwatchReading.h"

#include <QString>
#include <cstdint>
#include <functional>

class QTimer;

class TVxStopWatch : public TBevelPanel {
    Q_OBJECT
public:
    static constexpr int RefreshIntervalMs = 90;

    // `counter` must outlive the stopwatch. `showMessage` shows the notice
    // given when the machine has no counter.
    TVxStopWatch(PerformanceCounter& counter, std::function<void(const QString&)> showMessage,
                 QWidget* parent = nullptr);

    // The notice, its two lines joined by CR LF.
    static QString NoCounterMessage();

    // Starts (or restarts) timing from now. Waiting events run before the
    // start count is taken, so a caller handling received data must be safe
    // against being entered again.
    void Start();

    // Stops timing and leaves the readings of now. While idle it computes the
    // time since the last Start (or since counter value 0) again.
    void Stop();

    // The refresh tick: readings of now, timing goes on.
    void Refresh();

    std::int32_t Hours() const { return Reading_.Hours; }
    std::int32_t Minutes() const { return Reading_.Minutes; }
    std::int32_t Seconds() const { return Reading_.Seconds; }
    std::int32_t Milliseconds() const { return Reading_.Milliseconds; }

    bool NoCounter() const { return NoCounter_; }
    std::int64_t StartCount() const { return StartCount_; }
    std::int64_t Frequency() const { return Frequency_; }

    QTimer* refreshTimer() const { return RefreshTimer; }

private:
    void ComputeReadings(std::int64_t now);

    PerformanceCounter& Counter;
    std::function<void(const QString&)> ShowMessage;
    QTimer* RefreshTimer;
    bool NoCounter_ = false;
    std::int64_t StartCount_ = 0;
    std::int64_t Frequency_ = 0;
    StopwatchReading Reading_;
};
