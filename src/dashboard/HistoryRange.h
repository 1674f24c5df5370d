#pragma once
// What time range the dashboard shows: LIVE (one window up to now) or a
// past range of the same length, read from the store. Stepping from live
// goes to the whole window before the live one, on the window's own
// boundaries of the local day (an hour from 03:00, eight hours from 00:00,
// 08:00 or 16:00), so that a range reads as "03:00–04:00"; a range that
// would start at or after now is live again. Plain logic on milliseconds
// since the epoch, no window.
#include <QString>
#include <cstdint>

struct TimeRange {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;  // not included
    bool operator==(const TimeRange&) const = default;
};

class HistoryRange {
public:
    explicit HistoryRange(std::int64_t windowMs);

    // A past range keeps its start.
    void setWindow(std::int64_t windowMs);
    std::int64_t windowMs() const { return windowMs_; }

    bool live() const { return live_; }
    void stepBack(std::int64_t nowMs);
    void stepForward(std::int64_t nowMs);
    void pickStart(std::int64_t startMs, std::int64_t nowMs);
    void backToLive() { live_ = true; }

    // Live: the window up to now.
    TimeRange range(std::int64_t nowMs) const;
    // "LIVE", or "HISTORY 2026-12-16 03:00–04:00" in local time (the end's
    // date too where it differs, the seconds where either end has them).
    QString indicator() const;
    // A past range alone: "2026-12-16 03:00–04:00".
    QString periodText() const;

private:
    // The window's boundary at or before `timeMs`, in local time.
    std::int64_t windowStartAtOrBefore(std::int64_t timeMs) const;
    void showFrom(std::int64_t startMs, std::int64_t nowMs);

    std::int64_t windowMs_;
    std::int64_t startMs_ = 0;  // of a past range
    bool live_ = true;
};
