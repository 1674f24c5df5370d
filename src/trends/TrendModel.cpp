/*
 * Keeps report values in two fixed tables that are written round and round: a ring of full-rate
 * samples and a table of per-second extremes. A report passes the time check in add() and then
 * goes into both, while addSecond() fills only the second table. Queries clamp the asked range to
 * the span before newestMs_, then walk consecutive slots. Both rest on times never going back: the
 * ring is searched by halves, and a slot's tag tells whether its second is still the one wanted.
 */
#include "trends/TrendModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Not a multiple of 1000, so no start of a second can equal it and an unused slot never matches.
constexpr std::int64_t NoSecond = std::numeric_limits<std::int64_t>::min();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Times before 1970 are negative; their second starts below them too.
std::int64_t StartOfSecond(std::int64_t timeMs)
{
    // The remainder is brought into 0 to 999 first: -1 gives 999 and so starts at -1000, where
    // plain % would give 0.
    return timeMs - ((timeMs % 1000) + 1000) % 1000;
}

} // namespace

TrendModel::TrendModel()
    : sampleTimes_(FullRateCapacity),
      sampleValues_(FullRateCapacity * ReportValueCount),
      bucketSeconds_(BucketCount, NoSecond),
      bucketValues_(BucketCount * ReportValueCount, Extremes{NaN, NaN, NaN})
{
}

void TrendModel::add(std::int64_t timeMs, const ReportValues& values)
{
    // The empty() test matters because newestMs_ starts at 0, which would otherwise turn away a
    // first report from before 1970.
    if (!empty() && timeMs < newestMs_) {
        ++dropped_;
        return;
    }
    newestMs_ = timeMs;
    any_ = true;
    addSample(timeMs, values);
    addToBucket(timeMs, values);
}

void TrendModel::addSecond(std::int64_t secondMs, const ReportValues& min, const ReportValues& max,
                           const ReportValues& last)
{
    const std::int64_t second = StartOfSecond(secondMs);
    // Whole seconds are compared, so with the newest report at 5400 a second of 5000 is still
    // taken. newestMs_ then stays at 5400 through the max below.
    if (!empty() && second < StartOfSecond(newestMs_)) {
        ++dropped_;
        return;
    }
    newestMs_ = std::max(newestMs_, second);
    any_ = true;
    const std::size_t slot = bucketSlot(second);
    bucketSeconds_[slot] = second;
    for (std::size_t v = 0; v < ReportValueCount; ++v)
        bucketValues_[v * BucketCount + slot] = Extremes{min[v], max[v], last[v]};
}

void TrendModel::addOlder(TrendModel&& older)
{
    if (older.empty())
        return;
    // The newer part is the smaller one: it is copied onto the older.
    TrendModel newer = std::move(*this);
    *this = std::move(older);
    dropped_ += newer.dropped_;
    if (newer.empty())
        return;
    // With no samples of its own, the newer part is taken to begin at its newest time.
    const std::int64_t firstNewMs = newer.sampleCount_ > 0 ? newer.sampleTimes_[newer.sampleSlot(0)] : newer.newestMs_;
    while (sampleCount_ > 0 && sampleTimes_[sampleSlot(sampleCount_ - 1)] > firstNewMs) {
        // Stepping the write position back frees the slot of the latest sample; adding the
        // capacity first keeps the unsigned index from wrapping below zero.
        sampleNext_ = (sampleNext_ + FullRateCapacity - 1) % FullRateCapacity;
        --sampleCount_;
        ++dropped_;
    }
    // A second has the same slot in both models, so the tables merge slot by slot without regard
    // to time order.
    for (std::size_t slot = 0; slot < BucketCount; ++slot) {
        if (newer.bucketSeconds_[slot] != NoSecond)
            addBucketOf(newer, slot);
    }
    // Appended oldest first, as addSample() checks no times itself; when the ring is full, the
    // oldest samples give way.
    for (std::size_t age = 0; age < newer.sampleCount_; ++age) {
        const std::size_t from = newer.sampleSlot(age);
        ReportValues values;
        for (std::size_t v = 0; v < ReportValueCount; ++v)
            values[v] = newer.sampleValues_[v * FullRateCapacity + from];
        addSample(newer.sampleTimes_[from], values);
    }
    newestMs_ = std::max(newestMs_, newer.newestMs_);
}

void TrendModel::addBucketOf(const TrendModel& newer, std::size_t slot)
{
    const std::int64_t second = newer.bucketSeconds_[slot];
    const bool shared = bucketSeconds_[slot] == second;
    bucketSeconds_[slot] = second;
    for (std::size_t v = 0; v < ReportValueCount; ++v) {
        Extremes& cell = bucketValues_[v * BucketCount + slot];
        const Extremes& taken = newer.bucketValues_[v * BucketCount + slot];
        // For a shared second, 10 to 14 below and 9 to 11 above become 9 to 14, with the newer
        // last value. Otherwise the newer cell replaces what the slot held.
        cell = shared ? Extremes{std::fmin(cell.min, taken.min), std::fmax(cell.max, taken.max), taken.last} : taken;
    }
}

void TrendModel::addSample(std::int64_t timeMs, const ReportValues& values)
{
    sampleTimes_[sampleNext_] = timeMs;
    for (std::size_t v = 0; v < ReportValueCount; ++v)
        sampleValues_[v * FullRateCapacity + sampleNext_] = values[v];
    sampleNext_ = (sampleNext_ + 1) % FullRateCapacity;
    sampleCount_ = std::min(sampleCount_ + 1, FullRateCapacity);
}

void TrendModel::addToBucket(std::int64_t timeMs, const ReportValues& values)
{
    const std::int64_t second = StartOfSecond(timeMs);
    const std::size_t slot = bucketSlot(second);
    // A differing tag means the slot is unused or holds a second from an earlier round. Its old
    // extremes are replaced here, so nothing has to clear expired seconds.
    const bool fresh = bucketSeconds_[slot] != second;
    bucketSeconds_[slot] = second;
    for (std::size_t v = 0; v < ReportValueCount; ++v) {
        Extremes& cell = bucketValues_[v * BucketCount + slot];
        const double value = values[v];
        // fmin and fmax pass over a NaN on either side.
        cell = fresh ? Extremes{value, value, value}
                     : Extremes{std::fmin(cell.min, value), std::fmax(cell.max, value), value};
    }
}

// The slot of the sample `age` places after the oldest one kept.
std::size_t TrendModel::sampleSlot(std::size_t age) const
{
    // The capacity is added before the count is taken off, so the unsigned sum cannot go below
    // zero. Once the ring is full, the oldest sample is at sampleNext_.
    return (sampleNext_ + FullRateCapacity - sampleCount_ + age) % FullRateCapacity;
}

// Samples are kept in time order, so the ring can be searched by halves.
std::size_t TrendModel::firstSampleAtOrAfter(std::int64_t timeMs) const
{
    // Searches by age, not by slot, and gives sampleCount_ when all samples are earlier.
    std::size_t low = 0, high = sampleCount_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (sampleTimes_[sampleSlot(middle)] < timeMs)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t TrendModel::bucketSlot(std::int64_t secondMs)
{
    const auto count = static_cast<std::int64_t>(BucketCount);
    // The second remainder keeps negative times in range: -1000 is second -1, which lands in slot
    // 28,799.
    return static_cast<std::size_t>(((secondMs / 1000) % count + count) % count);
}

std::vector<TrendSample> TrendModel::samples(ReportValue value, std::int64_t fromMs, std::int64_t toMs) const
{
    std::vector<TrendSample> result;
    if (empty())
        return result;
    const double* values = &sampleValues_[static_cast<std::size_t>(value) * FullRateCapacity];
    // Slow reports leave samples older than the span in the ring, so age is limited here as well
    // as by capacity.
    const std::int64_t oldestKept = newestMs_ - FullRateSpanMs + 1;
    const std::size_t first = firstSampleAtOrAfter(std::max(fromMs, oldestKept));
    result.reserve(sampleCount_ - first);
    // Consecutive samples lie in consecutive slots, round the ring.
    std::size_t slot = sampleSlot(first);
    for (std::size_t age = first; age < sampleCount_; ++age) {
        if (sampleTimes_[slot] > toMs)
            break;
        result.push_back({sampleTimes_[slot], values[slot]});
        slot = slot + 1 == FullRateCapacity ? 0 : slot + 1;
    }
    return result;
}

std::vector<TrendBucket> TrendModel::buckets(ReportValue value, std::int64_t fromMs, std::int64_t toMs) const
{
    std::vector<TrendBucket> result;
    if (empty())
        return result;
    const Extremes* cells = &bucketValues_[static_cast<std::size_t>(value) * BucketCount];
    const std::int64_t newestSecond = StartOfSecond(newestMs_);
    // The newest second counts as one of the 28,800, hence one second less than the span.
    const std::int64_t oldestKept = newestSecond - (BucketSpanMs - 1000);
    // Clamped before rounding, so that the widest range cannot overflow.
    const std::int64_t last = StartOfSecond(std::min(toMs, newestMs_));
    const std::int64_t first = StartOfSecond(std::max(fromMs, oldestKept));
    if (first > last)
        return result;
    result.reserve(static_cast<std::size_t>((last - first) / 1000 + 1));
    // Consecutive seconds lie in consecutive slots, round the table.
    std::size_t slot = bucketSlot(first);
    for (std::int64_t second = first; second <= last; second += 1000) {
        // Seconds without a report are left out, so neighbours in the result may be more than a
        // second apart.
        if (bucketSeconds_[slot] == second) {
            const Extremes& cell = cells[slot];
            result.push_back({second, cell.min, cell.max, cell.last});
        }
        slot = slot + 1 == BucketCount ? 0 : slot + 1;
    }
    return result;
}

std::size_t TrendModel::memoryBytes() const
{
    return sizeof(*this) + sampleTimes_.capacity() * sizeof(std::int64_t)
         + sampleValues_.capacity() * sizeof(double) + bucketSeconds_.capacity() * sizeof(std::int64_t)
         + bucketValues_.capacity() * sizeof(Extremes);
}
