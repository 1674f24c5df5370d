#pragma once
// One lamp's record window: which of its changes are written at once and
// which are counted into a summary, so a flapping lamp cannot flood the
// history. The rule is described in AlarmTracker.h. Times are wall-clock
// milliseconds; no Qt.
#include <cstdint>
#include <optional>
#include <vector>

class FlapWindow {
public:
    static constexpr std::int64_t LengthMs = 1000;

    struct Folded {
        bool on;    // the kind of change counted
        int count;  // how many of them
    };

    // A change of the lamp: true when it is to be recorded at once, false
    // when it is counted for the window's end. Call close() first, so that a
    // window that is over does not take the change.
    bool change(bool on, std::int64_t nowMs);

    // Once the window is over (or the clock went back before its start): the
    // counted changes to record, the kind that matches `litNow` last so the
    // last record names the lamp's present state; the window is then closed.
    // Empty while the window runs or when nothing was counted.
    std::vector<Folded> close(std::int64_t nowMs, bool litNow);

private:
    std::optional<std::int64_t> startMs_;  // the change that opened it
    bool recordedOn_ = false;
    bool recordedOff_ = false;
    int countedOn_ = 0;
    int countedOff_ = 0;
};
