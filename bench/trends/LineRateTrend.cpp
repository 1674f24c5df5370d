#include "LineRateTrend.h"

#include "monitor/Reading.h"

#include <cmath>

namespace {

// A slow wave of its own period per value (20 to 50 minutes), as a process
// drifts, with a little deterministic noise, so that every envelope has
// width and every line has corners to draw.
ReportValues ValuesAt(std::int64_t reportNumber, std::uint32_t& noise)
{
    static constexpr double Bases[ReportValueCount] = {220, 4.5, 12.3, 50, 20, 35, 40};
    ReportValues values;
    for (std::size_t v = 0; v < ReportValueCount; ++v) {
        noise = noise * 1664525u + 1013904223u;
        const double minutes = 20 + 5 * static_cast<double>(v);
        const double wave = std::sin(static_cast<double>(reportNumber) / (132.4 * 60 * minutes / 6.2832));
        values[v] = Bases[v] * (1 + 0.2 * wave + 0.02 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5));
    }
    return values;
}

} // namespace

void FillAtLineRate(TrendRecorder& recorder, std::int64_t endMs, std::int64_t seconds)
{
    // 29-byte reports back to back on 3,840 bytes a second.
    const std::int64_t reports = 3840 * seconds / 29;
    const std::int64_t startMs = endMs - seconds * 1000;
    std::uint32_t noise = 1;
    MonitorObserver& observer = recorder;
    Reading reading;
    for (std::int64_t i = 0; i < reports; ++i) {
        reading.timeMilliseconds = startMs + i * 29'000 / 3840;
        reading.values = ValuesAt(i, noise);
        observer.reportDecoded(reading, true);
    }
}

void FillEightHoursAtLineRate(TrendRecorder& recorder)
{
    FillAtLineRate(recorder, EndMs, TrendModel::BucketSpanMs / 1000);
    for (std::int64_t t = EndMs - TrendModel::BucketSpanMs; t < EndMs; t += 600'000)
        recorder.markAlarm(t, QStringLiteral("F. High"));
}
