/*
 * Lets the first change each way through and counts the rest until the window closes.
 */
#include "alarms/FlapWindow.h"

bool FlapWindow::change(bool on, std::int64_t nowMs)
{
    if (!startMs_)
        startMs_ = nowMs;
    bool& recorded = on ? recordedOn_ : recordedOff_;
    if (!recorded) {
        recorded = true;
        return true;
    }
    ++(on ? countedOn_ : countedOff_);
    return false;
}

std::vector<FlapWindow::Folded> FlapWindow::close(std::int64_t nowMs, bool litNow)
{
    // Opened at 5000, it still runs at 5999 and closes at 6000, or at 4999.
    if (!startMs_ || (nowMs >= *startMs_ && nowMs - *startMs_ < LengthMs))
        return {};
    // Copied first, because the reset below zeroes the counts.
    const Folded on{true, countedOn_};
    const Folded off{false, countedOff_};
    *this = FlapWindow();
    const Folded first = litNow ? off : on;
    const Folded last = litNow ? on : off;
    std::vector<Folded> folded;
    for (const Folded& kind : {first, last})
        if (kind.count > 0)
            folded.push_back(kind);
    return folded;
}
