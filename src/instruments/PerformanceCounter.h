#pragma once
// The high-resolution counter the stopwatch reads. An interface, so that
// tests can drive the counter instead of waiting on a real clock.
#include <cstdint>

class PerformanceCounter {
public:
    virtual ~PerformanceCounter() = default;

    // Ticks per second; false when the machine offers no such counter.
    virtual bool QueryFrequency(std::int64_t& frequency) = 0;

    // The current tick count; only differences between two values mean anything.
    virtual std::int64_t QueryCounter() = 0;
};

// The monotonic clock, counted in nanoseconds.
class SteadyPerformanceCounter : public PerformanceCounter {
public:
    bool QueryFrequency(std::int64_t& frequency) override;
    std::int64_t QueryCounter() override;
};
