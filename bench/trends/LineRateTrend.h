#pragma once
// A trend model filled as a unit on a 38,400 bit/s line would fill it: 132
// reports a second with values that wander, for the benchmark.
#include "trends/TrendRecorder.h"

#include <cstdint>

// Hands `recorder` `seconds` of reports ending at `endMs`.
void FillAtLineRate(TrendRecorder& recorder, std::int64_t endMs, std::int64_t seconds);
