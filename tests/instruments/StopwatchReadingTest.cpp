/*
 * Checks how a tick count and a tick rate become a reading of hours, minutes, seconds and
 * milliseconds. The time is first rounded to whole microseconds, halves to even, and then cut down
 * to whole milliseconds, so the tables pick values on both sides of each of these steps. Unusable
 * frequencies, negative times and counts too large for the result types are covered as well.
 */
#include "instruments/StopwatchReading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct ReadingCase {
    const char* what;
    std::int64_t ticks;
    std::int64_t frequency;
    StopwatchReading expected;
};

TEST(StopwatchReading, SplitsElapsedTicksIntoHoursMinutesSecondsAndMilliseconds)
{
    // At 10,000,000 ticks per second, 19,996 ticks are 1999.6 us, which round to 2000 us and read
    // 2 ms, while 19,994 ticks round to 1999 us and read 1 ms. For -1.5 s both parts carry the
    // sign, giving -1 s and -500 ms.
    const ReadingCase cases[] = {
        {"61.5 s", 61'500'000'000, 1'000'000'000, {0, 1, 1, 500}},
        {"1.9996 ms rounds up to 2000 us", 19'996, 10'000'000, {0, 0, 0, 2}},
        {"1.9994 ms rounds down to 1999 us", 19'994, 10'000'000, {0, 0, 0, 1}},
        {"1999 us reads 1 ms: below a millisecond is dropped", 1'999'000, 1'000'000'000, {0, 0, 0, 1}},
        {"999.4 us stays below a millisecond", 9'994, 10'000'000, {0, 0, 0, 0}},
        {"0.25 s", 250'000'000, 1'000'000'000, {0, 0, 0, 250}},
        {"seconds within the minute", 59'999'000, 1'000'000, {0, 0, 59, 999}},
        {"minutes within the hour", 3'599'999'000, 1'000'000, {0, 59, 59, 999}},
        {"whole hours", (3 * 3600 + 2 * 60 + 5) * 1000LL + 7, 1000, {3, 2, 5, 7}},
        {"nothing elapsed", 0, 1'000'000'000, {0, 0, 0, 0}},
        {"negative time truncates towards zero", -1'500'000, 1'000'000, {0, 0, -1, -500}},
        {"zero frequency gives zero", 123'456, 0, {0, 0, 0, 0}},
        {"negative frequency gives zero", 123'456, -1'000, {0, 0, 0, 0}},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComputeReading(c.ticks, c.frequency), c.expected);
    }
}

struct MicrosecondsCase {
    const char* what;
    std::int64_t ticks;
    std::int64_t frequency;
    std::int64_t expected;
};

// With 2^21 ticks per second, 16384 ticks are exactly 7812.5 us and 49152
// ticks exactly 23437.5 us, so the halves are real halves.
TEST(StopwatchReading, RoundsToTheNearestMicrosecondWithHalvesToEven)
{
    constexpr std::int64_t binaryFrequency = 1 << 21;
    // One tick is about 0.477 us here, so 16,385 ticks are about 7812.98 us and round up to 7813.
    const MicrosecondsCase cases[] = {
        {"7812.5 goes down to the even 7812", 16'384, binaryFrequency, 7'812},
        {"23437.5 goes up to the even 23438", 49'152, binaryFrequency, 23'438},
        {"-7812.5 goes to the even -7812", -16'384, binaryFrequency, -7'812},
        {"just above a half goes up", 16'385, binaryFrequency, 7'813},
        {"1999.6 goes up", 19'996, 10'000'000, 2'000},
        {"1999.4 goes down", 19'994, 10'000'000, 1'999},
        {"a nanosecond counter", 1'234'567'891, 1'000'000'000, 1'234'568},
    };
    for (const MicrosecondsCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ElapsedMicroseconds(c.ticks, c.frequency), c.expected);
    }
}

TEST(StopwatchReading, SaturatesInsteadOfOverflowingOnHugeCounts)
{
    constexpr auto maxTicks = std::numeric_limits<std::int64_t>::max();
    constexpr auto minTicks = std::numeric_limits<std::int64_t>::min();
    // At one tick per second the microseconds are a million times the ticks, far outside 64 bits,
    // so the result stops at the limit of its sign.
    EXPECT_EQ(ElapsedMicroseconds(maxTicks, 1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ElapsedMicroseconds(minTicks, 1), std::numeric_limits<std::int64_t>::min());

    const StopwatchReading longest = ComputeReading(maxTicks, 1);
    // Even the largest 64-bit count of microseconds is about 2,562 million hours, more than a
    // 32-bit field can hold, so the hours are capped while the minutes stay within 0 to 59.
    EXPECT_EQ(longest.Hours, std::numeric_limits<std::int32_t>::max());
    EXPECT_GE(longest.Minutes, 0);
    EXPECT_LT(longest.Minutes, 60);
}

} // namespace
