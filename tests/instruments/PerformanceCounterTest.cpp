/*
 * Checks that the steady counter reports a thousand million ticks per second and that successive
 * reads never decrease.
 */
#include "instruments/PerformanceCounter.h"

#include <gtest/gtest.h>

namespace {

TEST(SteadyPerformanceCounter, CountsNanosecondsThatNeverGoBackwards)
{
    SteadyPerformanceCounter counter;
    std::int64_t frequency = 0;
    ASSERT_TRUE(counter.QueryFrequency(frequency));
    EXPECT_EQ(frequency, 1'000'000'000);

    std::int64_t previous = counter.QueryCounter();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = counter.QueryCounter();
        // Equal reads pass, as two may fall in one tick.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

} // namespace
