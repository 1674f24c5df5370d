#include "trends/TrendEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// std::fmin and std::fmax, inlined: this runs for every second of eight
// hours and every report of ten minutes.
double Lesser(double a, double b)
{
    return b < a || std::isnan(a) ? b : a;
}

double Greater(double a, double b)
{
    return b > a || std::isnan(a) ? b : a;
}

// Folds the points of one column together, then hands the column on.
class ColumnFolder {
public:
    explicit ColumnFolder(std::vector<EnvelopePoint>& out) : out_(out) {}

    void add(std::int64_t columnMs, const EnvelopePoint& point)
    {
        if (columnMs != column_.timeMs)
            flush(columnMs);
        column_.min = Lesser(column_.min, point.min);
        column_.max = Greater(column_.max, point.max);
    }

    // The line breaks here: the column so far is handed on, then a gap.
    void breakAt(std::int64_t timeMs)
    {
        flush(timeMs);
        flush(timeMs);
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

// Items come in time order: the column is found once by division, then
// followed by its edges, so only a new column costs a floor().
template <typename Item, typename PointOf>
std::vector<EnvelopePoint> FoldInColumns(const std::vector<Item>& items, std::int64_t fromMs, std::int64_t toMs,
                                         int columns, double narrowestMs, std::int64_t gapMs, PointOf pointOf)
{
    const double columnMs = std::max(narrowestMs, static_cast<double>(toMs - fromMs) / std::max(columns, 1));
    const auto columnStart = [&](std::int64_t column) {
        return fromMs + static_cast<std::int64_t>(std::floor(static_cast<double>(column) * columnMs));
    };
    std::vector<EnvelopePoint> points;
    points.reserve(static_cast<std::size_t>(std::max(columns, 0)) + 1);
    ColumnFolder folder(points);
    std::optional<std::int64_t> previous;
    std::int64_t previousMs = 0;
    std::int64_t column = 0, start = 0, next = 0;
    for (const Item& item : items) {
        const EnvelopePoint point = pointOf(item);
        if (!previous || point.timeMs >= next + static_cast<std::int64_t>(columnMs)) {
            column = static_cast<std::int64_t>(std::floor(static_cast<double>(point.timeMs - fromMs) / columnMs));
            start = columnStart(column);
            next = columnStart(column + 1);
        }
        // The edges decide, the division only comes close.
        while (point.timeMs >= next) {
            start = next;
            next = columnStart(++column + 1);
        }
        while (point.timeMs < start) {
            next = start;
            start = columnStart(--column);
        }
        // A column skipped entirely is a gap, and so is a silence within a
        // column or two.
        if (previous && (column > *previous + 1 || point.timeMs - previousMs > gapMs))
            folder.breakAt(std::min(columnStart(*previous + 1), start));
        folder.add(start, point);
        previous = column;
        previousMs = point.timeMs;
    }
    folder.flush(0);
    return points;
}

} // namespace

std::vector<EnvelopePoint> EnvelopeInColumns(const std::vector<TrendBucket>& buckets, std::int64_t fromMs,
                                             std::int64_t toMs, int columns, std::int64_t gapMs)
{
    return FoldInColumns(buckets, fromMs, toMs, columns, 1000.0, gapMs, [](const TrendBucket& bucket) {
        return EnvelopePoint{bucket.secondMs, bucket.min, bucket.max};
    });
}

std::vector<EnvelopePoint> SamplesInColumns(const std::vector<TrendSample>& samples, std::int64_t fromMs,
                                            std::int64_t toMs, int columns, std::int64_t gapMs)
{
    return FoldInColumns(samples, fromMs, toMs, columns, 1.0, gapMs, [](const TrendSample& sample) {
        return EnvelopePoint{sample.timeMs, sample.value, sample.value};
    });
}
