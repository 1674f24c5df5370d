#pragma once
// Turning a count of performance-counter ticks into the stopwatch's readings.
// Plain arithmetic, no window: the stopwatch panel and its tests share it.
#include <cstdint>

struct StopwatchReading {
    std::int32_t Hours = 0;
    std::int32_t Minutes = 0;       // within the hour
    std::int32_t Seconds = 0;       // within the minute
    std::int32_t Milliseconds = 0;  // within the second

    bool operator==(const StopwatchReading&) const = default;
};

// The elapsed time in whole microseconds: ticks / frequency * 1,000,000 in
// long double (quotient first), rounded to nearest with halves to even.
// Saturates at the limits of int64 instead of overflowing. A frequency of
// zero or below has no meaning and gives 0.
std::int64_t ElapsedMicroseconds(std::int64_t elapsedTicks, std::int64_t frequency);

// Splits microseconds with truncating division; below a millisecond is
// dropped. A negative time gives negative parts, as truncation does.
StopwatchReading SplitMicroseconds(std::int64_t microseconds);

// Both steps together; a frequency of zero or below gives an all-zero reading.
StopwatchReading ComputeReading(std::int64_t elapsedTicks, std::int64_t frequency);
