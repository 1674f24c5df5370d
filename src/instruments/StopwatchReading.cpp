/*
 * Turns a difference of counter ticks into hours, minutes, seconds and milliseconds.
 * ComputeReading first converts the ticks to whole microseconds, rounding half to even and
 * saturating at the 64-bit limits, then splits that count with integer arithmetic. Rounding
 * happens only in the first step; the split truncates.
 */
#include "instruments/StopwatchReading.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t MicrosecondsPerMillisecond = 1'000;
constexpr std::int64_t MicrosecondsPerSecond = 1'000'000;
constexpr std::int64_t MicrosecondsPerMinute = 60 * MicrosecondsPerSecond;
// 3,600,000,000 does not fit in 32 bits, so the constants are 64-bit from the start.
constexpr std::int64_t MicrosecondsPerHour = 60 * MicrosecondsPerMinute;

// Written out rather than left to the floating-point environment, so that a
// changed rounding mode elsewhere cannot move a reading.
long double RoundHalfToEven(long double value)
{
    const long double lower = std::floor(value);
    const long double fraction = value - lower;
    if (fraction < 0.5L)
        return lower;
    if (fraction > 0.5L)
        return lower + 1.0L;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is
    // -3, gives -2.
    return std::fmod(lower, 2.0L) == 0.0L ? lower : lower + 1.0L;
}

std::int64_t SaturateToInt64(long double value)
{
    // 2^63 is exact in long double; every value below it converts safely.
    constexpr long double limit = 9223372036854775808.0L;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    // The lower limit itself is a valid int64 value, so only values below it are saturated.
    if (value < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int32_t SaturateToInt32(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

std::int64_t ElapsedMicroseconds(std::int64_t elapsedTicks, std::int64_t frequency)
{
    // Without a usable frequency the reading is zero, which also keeps the division below from
    // dividing by zero.
    if (frequency <= 0)
        return 0;
    const long double seconds =
        static_cast<long double>(elapsedTicks) / static_cast<long double>(frequency);
    return SaturateToInt64(RoundHalfToEven(seconds * 1'000'000.0L));
}

StopwatchReading SplitMicroseconds(std::int64_t microseconds)
{
    StopwatchReading reading;
    // Only the hours can outgrow 32 bits (beyond about 245,000 years).
    reading.Hours = SaturateToInt32(microseconds / MicrosecondsPerHour);
    // Each remainder removes the larger units first: 3,723,004,500 gives 1 h, 2 min, 3 s and 4 ms,
    // and the last 500 microseconds are dropped. A negative count gives parts that are negative or
    // zero, as C++ division truncates toward zero.
    reading.Minutes = static_cast<std::int32_t>(microseconds % MicrosecondsPerHour / MicrosecondsPerMinute);
    reading.Seconds = static_cast<std::int32_t>(microseconds % MicrosecondsPerMinute / MicrosecondsPerSecond);
    reading.Milliseconds =
        static_cast<std::int32_t>(microseconds % MicrosecondsPerSecond / MicrosecondsPerMillisecond);
    return reading;
}

StopwatchReading ComputeReading(std::int64_t elapsedTicks, std::int64_t frequency)
{
    return SplitMicroseconds(ElapsedMicroseconds(elapsedTicks, frequency));
}
