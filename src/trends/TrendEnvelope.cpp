#include "trends/TrendEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// std::fmin and std::fmax, inlined: this runs for every second of eight hours.
double Lesser(double a, double b)
{
    return b < a || std::isnan(a) ? b : a;
}

double Greater(double a, double b)
{
    return b > a || std::isnan(a) ? b : a;
}

// Folds the buckets of one column together, then hands the column on.
class ColumnFolder {
public:
    explicit ColumnFolder(std::vector<EnvelopePoint>& out) : out_(out) {}

    void add(std::int64_t columnMs, const TrendBucket& bucket)
    {
        if (columnMs != column_.timeMs)
            flush(columnMs);
        column_.min = Lesser(column_.min, bucket.min);
        column_.max = Greater(column_.max, bucket.max);
    }

    void flush(std::int64_t nextColumnMs)
    {
        const bool readable = !std::isnan(column_.min);
        // One gap point for a run of empty or unreadable columns.
        if (readable || (!out_.empty() && !std::isnan(out_.back().min)))
            out_.push_back(readable ? column_ : EnvelopePoint{column_.timeMs, NaN, NaN});
        column_ = {nextColumnMs, NaN, NaN};
    }

private:
    std::vector<EnvelopePoint>& out_;
    EnvelopePoint column_{std::numeric_limits<std::int64_t>::min(), NaN, NaN};
};

} // namespace

std::vector<EnvelopePoint> EnvelopeInColumns(const std::vector<TrendBucket>& buckets, std::int64_t fromMs,
                                             std::int64_t toMs, int columns)
{
    const double columnMs = std::max(1000.0, static_cast<double>(toMs - fromMs) / std::max(columns, 1));
    const auto columnStart = [&](std::int64_t column) {
        return fromMs + static_cast<std::int64_t>(std::floor(static_cast<double>(column) * columnMs));
    };
    std::vector<EnvelopePoint> points;
    points.reserve(static_cast<std::size_t>(std::max(columns, 0)) + 1);
    ColumnFolder folder(points);
    std::optional<std::int64_t> previous;
    // Buckets come in time order: the column is found once by division, then
    // followed by its edges, so only a new column costs a floor().
    std::int64_t column = 0, start = 0, next = 0;
    for (const TrendBucket& bucket : buckets) {
        if (!previous || bucket.secondMs >= next + static_cast<std::int64_t>(columnMs)) {
            column = static_cast<std::int64_t>(std::floor(static_cast<double>(bucket.secondMs - fromMs) / columnMs));
            start = columnStart(column);
            next = columnStart(column + 1);
        }
        // The edges decide, the division only comes close.
        while (bucket.secondMs >= next) {
            start = next;
            next = columnStart(++column + 1);
        }
        while (bucket.secondMs < start) {
            next = start;
            start = columnStart(--column);
        }
        // A column skipped entirely is a gap too.
        if (previous && column > *previous + 1)
            folder.flush(columnStart(*previous + 1));
        folder.add(start, bucket);
        previous = column;
    }
    folder.flush(0);
    return points;
}
