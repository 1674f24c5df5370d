/*
 * Serves steady_clock as a tick counter; the frequency is fixed at a billion because QueryCounter
 * returns nanoseconds.
 */
#include "instruments/PerformanceCounter.h"

#include <chrono>

bool SteadyPerformanceCounter::QueryFrequency(std::int64_t& frequency)
{
    frequency = 1'000'000'000;
    return true;
}

std::int64_t SteadyPerformanceCounter::QueryCounter()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
}
