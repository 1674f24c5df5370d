#pragma once

#include "Fault.h"
#include "PseudoRandom.h"

#include <cstdint>
#include <optional>

// Decides after each good report whether a fault follows, and which one.
// The same random start value always gives the same faults.
class RandomFaults {
public:
    RandomFaults(int percent, std::uint64_t randomStart);

    std::optional<Fault> next();
    // The generator that also fills stray and garbage bytes.
    PseudoRandom& random() { return random_; }

private:
    int percent_;
    PseudoRandom random_;
};
