#pragma once
// Per-second buckets brought down to what a plot can show: one minimum and
// maximum per column of pixels. Eight hours hold 28,800 seconds, a plot is
// some hundreds of pixels wide; handing a plotting library every second only
// makes it draw the same pixels over and over.
#include "trends/TrendModel.h"

#include <cstdint>
#include <vector>

struct EnvelopePoint {
    std::int64_t timeMs;  // start of the column
    double min, max;      // NaN at a gap: a column without a readable value
};

// The buckets of [fromMs, toMs) in `columns` columns of equal time, never
// narrower than a second; a run of columns without a readable value gives
// one gap point, so that lines and fills break there instead of bridging it,
// and so do two neighbours more than `gapMs` apart (no report came between:
// a silence, a lost port, the program not running), even within a column.
std::vector<EnvelopePoint> EnvelopeInColumns(const std::vector<TrendBucket>& buckets, std::int64_t fromMs,
                                             std::int64_t toMs, int columns, std::int64_t gapMs);

// Full-rate samples brought down the same way, in columns as narrow as a
// millisecond: ten minutes at line rate are some fifty samples a column.
std::vector<EnvelopePoint> SamplesInColumns(const std::vector<TrendSample>& samples, std::int64_t fromMs,
                                            std::int64_t toMs, int columns, std::int64_t gapMs);
