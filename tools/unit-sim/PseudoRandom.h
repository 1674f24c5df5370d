#pragma once

#include <cstdint>

// A small generator with a fixed algorithm, so that the same random start
// value gives the same values and faults on every machine and library.
class PseudoRandom {
public:
    explicit PseudoRandom(std::uint64_t startValue);

    std::uint64_t next();
    // A whole number from low to high, both included.
    int between(int low, int high);
    // True in about `percent` cases out of a hundred.
    bool chance(int percent);

private:
    std::uint64_t state_;
};
