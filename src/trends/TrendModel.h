#pragma once
// The seven report values over time, for trend views: the last 10 minutes
// at full rate and the last 8 hours as per-second minimum, maximum and last
// value. Memory is fixed when the model is made and never grows:
//   full rate  FullRateCapacity slots x (time + 7 values)  = 5,084,736 bytes
//   per second BucketCount slots x (second + 7 x 3 values) = 5,068,800 bytes
// about 10.2 MB in all (memoryBytes() tells the exact figure). The full-rate
// ring holds 10 minutes at the line's rate; reports coming faster than a
// 38,400 bit/s line can carry would shorten the span it covers, never grow it.
//
// Plain C++ without Qt; not thread-safe (one thread adds and reads).
#include "report/ReportValues.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TrendSample {
    std::int64_t timeMs;
    double value;  // NaN where the report's field was unreadable
};

struct TrendBucket {
    std::int64_t secondMs;  // start of the second
    // Unreadable values take no part in min and max (both NaN when the whole
    // second was unreadable); last is the second's last report as it came.
    double min, max, last;
};

class TrendModel {
public:
    static constexpr std::int64_t FullRateSpanMs = 10 * 60 * 1000;
    static constexpr std::int64_t BucketSpanMs = 8 * 3600 * 1000;
    // 38,400 bit/s with 10 bits a byte carries 3,840 bytes a second, 29 bytes
    // a report: 132.4 reports a second, rounded up over the span.
    static constexpr std::size_t FullRateCapacity = (3840 * (FullRateSpanMs / 1000) + 28) / 29;
    static constexpr std::size_t BucketCount = BucketSpanMs / 1000;

    TrendModel();

    // Times must not go back; a report older than the newest one is dropped
    // (and counted), one at the same millisecond is kept.
    void add(std::int64_t timeMs, const ReportValues& values);
    // A second summed up elsewhere (the reading store), for the per-second
    // table only: the trend's older part filled before reports arrive. Like
    // add(), a second before the newest report's is dropped.
    void addSecond(std::int64_t secondMs, const ReportValues& min, const ReportValues& max,
                   const ReportValues& last);
    // What `older` holds (read elsewhere, ending before this model's first
    // report) put under what this one holds: a second both have takes the
    // range of both and this one's last value; a sample of `older` after
    // this one's first is dropped, so times never go back.
    void addOlder(TrendModel&& older);

    // Full-rate samples with fromMs <= time <= toMs, oldest first, among
    // those of the last 10 minutes before newestMs().
    std::vector<TrendSample> samples(ReportValue value, std::int64_t fromMs, std::int64_t toMs) const;
    // Every second that overlaps [fromMs, toMs] and had a report, oldest
    // first, among the last 8 hours of seconds up to newestMs()'s.
    std::vector<TrendBucket> buckets(ReportValue value, std::int64_t fromMs, std::int64_t toMs) const;

    bool empty() const { return !any_; }
    // The time of the newest report kept; 0 while empty.
    std::int64_t newestMs() const { return newestMs_; }
    std::int64_t droppedCount() const { return dropped_; }
    std::size_t memoryBytes() const;

private:
    struct Extremes {
        double min, max, last;
    };

    void addSample(std::int64_t timeMs, const ReportValues& values);
    void addToBucket(std::int64_t timeMs, const ReportValues& values);
    void addBucketOf(const TrendModel& newer, std::size_t slot);
    std::size_t sampleSlot(std::size_t age) const;
    std::size_t firstSampleAtOrAfter(std::int64_t timeMs) const;
    static std::size_t bucketSlot(std::int64_t secondMs);

    // The full-rate ring: times, and the values one value after the other
    // (slot s of value v at v * FullRateCapacity + s) so that reading one
    // value walks memory in order.
    std::vector<std::int64_t> sampleTimes_;
    std::vector<double> sampleValues_;
    std::size_t sampleNext_ = 0;
    std::size_t sampleCount_ = 0;

    // The per-second table, one slot per second of the span (second s at
    // s mod BucketCount); a slot is valid for the second its tag names.
    std::vector<std::int64_t> bucketSeconds_;
    std::vector<Extremes> bucketValues_;  // value v's slot s at v * BucketCount + s

    std::int64_t newestMs_ = 0;
    std::int64_t dropped_ = 0;
    bool any_ = false;  // a report or a second was added
};
