#pragma once
// What the settings ask of a trend view: where a line breaks for want of
// reports, and the value scales fixed from [Trend] Range.<value>; and the
// colours of the screen it is on.
#include "trends/TrendLook.h"
#include "trends/TrendRanges.h"

#include <cstdint>

struct Settings;

struct TrendOptions {
    // Reports further apart than this have no line between them: the unit
    // was silent, the port lost or the program not running.
    std::int64_t gapAfterMs = 5000;
    TrendRanges ranges;
    TrendLook look;
};

// The gap is the silence time ([Alarm] SilenceSeconds), or 5 seconds where
// no silence is ever called; the ranges are [Trend]'s, problems included.
TrendOptions TrendOptionsFrom(const Settings& settings);
