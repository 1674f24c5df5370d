#pragma once
// One way of drawing the 8-hour trend (per-second minimum/maximum
// envelopes of the seven values, one plot per unit kind), measured by the
// redraw benchmark. draw() hands the envelopes to the plotting library.
#include "trends/TrendEnvelope.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

using Envelopes = std::array<std::vector<EnvelopePoint>, ReportValueCount>;

class RedrawSketch {
public:
    virtual ~RedrawSketch() = default;
    virtual QWidget& widget() = 0;
    virtual void draw(const Envelopes& envelopes, std::int64_t fromMs, std::int64_t toMs) = 0;
};
