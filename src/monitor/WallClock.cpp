#include "monitor/WallClock.h"

#include <ctime>

QDateTime SystemWallClock::Now()
{
    // Records want whole seconds, many of them a second: the local time is
    // worked out (time zone and all) once per second, not once per record.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cachedSecond_) {
        cachedSecond_ = now.tv_sec;
        cachedNow_ = QDateTime::fromSecsSinceEpoch(now.tv_sec);
    }
    return cachedNow_;
}

std::int64_t SystemWallClock::NowMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}
