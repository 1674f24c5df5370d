#pragma once
// The wall clock that stamps records and readings. An interface, so that
// tests set the time instead of reading the real one.
#include <QDateTime>
#include <cstdint>

class WallClock {
public:
    virtual ~WallClock() = default;
    // Local date and time, to the second: what records carry.
    virtual QDateTime Now() = 0;
    // Milliseconds since the epoch: when a reading arrived.
    virtual std::int64_t NowMilliseconds() { return Now().toMSecsSinceEpoch(); }
};

// The system's clock.
class SystemWallClock : public WallClock {
public:
    QDateTime Now() override;
    std::int64_t NowMilliseconds() override;

private:
    std::int64_t cachedSecond_ = -1;
    QDateTime cachedNow_;
};
