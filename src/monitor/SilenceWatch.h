#pragma once
// Tells when the unit has gone silent: no complete report for a number of
// seconds while the port is open, and when reports come back. Times are
// milliseconds of a monotonic clock, given by the caller.
#include <cstdint>

class SilenceWatch {
public:
    enum class Change { None, BecameSilent, Resumed };

    // `seconds` of 0 or less switches the watch off.
    explicit SilenceWatch(int seconds = 0) : seconds_(seconds) {}

    void setSeconds(int seconds) { seconds_ = seconds; }
    int seconds() const { return seconds_; }
    bool silent() const { return silent_; }

    // The port opened: the silence is counted from now (a unit already
    // silent stays so until it reports).
    void watchFrom(std::int64_t nowMs);
    // The port closed: no new silence is called while it stays closed.
    void stopWatching() { watching_ = false; }
    Change reportArrived(std::int64_t nowMs);
    // Called regularly; calls the silence once.
    Change check(std::int64_t nowMs);

private:
    int seconds_;
    bool watching_ = false;
    bool silent_ = false;
    std::int64_t lastReportMs_ = 0;
};
