/*
 * Steps a 64-bit state and mixes it into each value, which between() reduces to a range and
 * chance() compares with a percentage.
 */
#include "PseudoRandom.h"

PseudoRandom::PseudoRandom(std::uint64_t startValue) : state_(startValue) {}

// SplitMix64: every start value, zero included, gives a good sequence.
std::uint64_t PseudoRandom::next()
{
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int PseudoRandom::between(int low, int high)
{
    // Returns without drawing, so such a call does not advance the sequence.
    if (high <= low)
        return low;
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(next() % span);
}

bool PseudoRandom::chance(int percent)
{
    return between(0, 99) < percent;
}
