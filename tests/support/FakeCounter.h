#pragma once
// A performance counter that the test moves by hand.
#include "instruments/PerformanceCounter.h"

class FakeCounter : public PerformanceCounter {
public:
    bool QueryFrequency(std::int64_t& frequency) override
    {
        frequency = ticksPerSecond;
        return available;
    }
    std::int64_t QueryCounter() override { return ticks; }

    bool available = true;
    std::int64_t ticksPerSecond = 10'000'000;
    std::int64_t ticks = 0;
};
