#pragma once
// A trend model filled as a unit on a 38,400 bit/s line would fill it: 132
// reports a second with values that wander, for the benchmarks.
#include "trends/TrendRecorder.h"

#include <cstdint>

// When the filled stretch ends: a fixed moment, so every run draws the same.
constexpr std::int64_t EndMs = 1'184'700'000'000;

// Hands `recorder` `seconds` of reports ending at `endMs`.
void FillAtLineRate(TrendRecorder& recorder, std::int64_t endMs, std::int64_t seconds);
// The trend's whole span (8 hours) up to EndMs, with an alarm raised every
// ten minutes, as the view marks them.
void FillEightHoursAtLineRate(TrendRecorder& recorder);
