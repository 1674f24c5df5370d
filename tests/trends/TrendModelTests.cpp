// The trend model: per-second buckets and their edges, the hand-over from
// full rate to buckets, times that go back, unreadable values and the
// memory bound, on synthetic times.
#include "trends/TrendModel.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// Feeds a trend model made-up times and values and reads it back in its two forms: the single
// samples of the last ten minutes and the per-second buckets of the last eight hours. Reports go
// in through add, seconds already summed up through addSecond, and a whole earlier model through
// addOlder; samples and buckets then give one value's history over a range of times. Ages count
// back from the newest report, so the order of the calls matters: an add or addSecond older than
// the newest entry is refused and counted.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Offsets below 1000 stay within one bucket, so Start + 999 and Start + 1000 lie on either side of
// an edge.
constexpr std::int64_t Start = 1'184'672'345'000;  // a whole second
constexpr std::int64_t Minute = 60'000;
constexpr std::int64_t Hour = 60 * Minute;
// Together with the smallest time below it makes a range without ends, so a query returns all that
// the model still holds and a test can count what has gone.
constexpr std::int64_t Whole = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::min();

// Every value the same, except where a test is looking.
ReportValues AllAt(double value)
{
    ReportValues values;
    values.fill(value);
    return values;
}

// The other values are a readable 1, which lets a test check that trouble with the voltage leaves
// them alone.
ReportValues WithVoltage(double volts)
{
    ReportValues values = AllAt(1);
    values[static_cast<std::size_t>(ReportValue::DcVoltage)] = volts;
    return values;
}

// EXPECT_DOUBLE_EQ fails on NaN, even against NaN, so buckets with unreadable values are checked
// with isnan instead of through here.
void ExpectBucket(const TrendBucket& bucket, std::int64_t secondMs, double min, double max, double last)
{
    EXPECT_EQ(bucket.secondMs, secondMs);
    EXPECT_DOUBLE_EQ(bucket.min, min);
    EXPECT_DOUBLE_EQ(bucket.max, max);
    EXPECT_DOUBLE_EQ(bucket.last, last);
}

} // namespace

TEST(TrendModel, ReportsFallIntoTheBucketOfTheSecondTheyBelongTo)
{
    TrendModel model;
    model.add(Start - 1, WithVoltage(5));     // the last millisecond of the second before
    model.add(Start, WithVoltage(200));       // the first of the second
    // The highest value comes first, the lowest second and one between them last, so min, max and
    // last are three different numbers (180, 200, 190) and no two fields can be mixed up
    // unnoticed.
    model.add(Start + 500, WithVoltage(180));
    model.add(Start + 999, WithVoltage(190)); // its last
    model.add(Start + 1000, WithVoltage(7));  // the next one

    const auto buckets = model.buckets(ReportValue::DcVoltage, Never, Whole);
    ASSERT_EQ(buckets.size(), 3u);
    ExpectBucket(buckets[0], Start - 1000, 5, 5, 5);
    ExpectBucket(buckets[1], Start, 180, 200, 190);
    ExpectBucket(buckets[2], Start + 1000, 7, 7, 7);
}

TEST(TrendModel, RangesTakeEverySecondTheyTouchAndEverySampleWithinTheirEnds)
{
    TrendModel model;
    // Eleven reports half a second apart, each with its offset from Start as its value, 0 to 5000,
    // so that a sample's value tells which report it came from.
    for (std::int64_t t = Start; t <= Start + 5000; t += 500)
        model.add(t, AllAt(static_cast<double>(t - Start)));

    // The range begins in the last millisecond of the second at Start + 1000 and ends in the first
    // of the one at Start + 3000. One millisecond is enough to take in a second, hence three
    // buckets.
    const auto buckets = model.buckets(ReportValue::Frequency, Start + 1999, Start + 3000);
    ASSERT_EQ(buckets.size(), 3u);
    EXPECT_EQ(buckets.front().secondMs, Start + 1000);
    EXPECT_EQ(buckets.back().secondMs, Start + 3000);

    // Samples go by their own time with both ends included: those at 1000, 1500 and 2000.
    const auto samples = model.samples(ReportValue::Frequency, Start + 1000, Start + 2000);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples.front().timeMs, Start + 1000);
    EXPECT_EQ(samples.back().timeMs, Start + 2000);
    EXPECT_DOUBLE_EQ(samples.back().value, 2000);
}

TEST(TrendModel, SecondsWithoutReportsHaveNoBucket)
{
    TrendModel model;
    model.add(Start, AllAt(1));
    // The seconds at 1000 and 2000 are passed over; they must be absent from the result, not come
    // back as empty buckets.
    model.add(Start + 3500, AllAt(2));

    const auto buckets = model.buckets(ReportValue::Temperature2, Never, Whole);
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets[1].secondMs, Start + 3000);
}

TEST(TrendModel, FullRateCoversTenMinutesAndBucketsEightHours)
{
    TrendModel model;
    // One report a second for 8 hours and 5 minutes.
    const std::int64_t end = Start + 8 * Hour + 5 * Minute;
    // Each report's value is the number of its second, so a bucket shows by its value which second
    // it holds.
    for (std::int64_t t = Start; t <= end; t += 1000)
        model.add(t, AllAt(static_cast<double>((t - Start) / 1000)));

    const auto samples = model.samples(ReportValue::DcCurrent, Never, Whole);
    // A sample exactly ten minutes old is already out, so the 600 run from 599 seconds before the
    // end up to the end itself.
    ASSERT_EQ(samples.size(), 600u);
    EXPECT_EQ(samples.front().timeMs, end - 10 * Minute + 1000);
    EXPECT_EQ(samples.back().timeMs, end);

    const auto buckets = model.buckets(ReportValue::DcCurrent, Never, Whole);
    ASSERT_EQ(buckets.size(), TrendModel::BucketCount);
    EXPECT_EQ(buckets.front().secondMs, end - 8 * Hour + 1000);
    // The end is second 29,100 and the oldest of 28,800 buckets lies 28,799 seconds before it:
    // second 301, or 5 * 60 + 1.
    EXPECT_DOUBLE_EQ(buckets.front().last, 5 * 60 + 1);
    EXPECT_EQ(buckets.back().secondMs, end);

    // A report 8 hours later leaves only itself in either.
    model.add(end + 8 * Hour, AllAt(-1));
    // The jump skips a whole span at once, so no report came to overwrite the old entries one by
    // one; they still must not show up again.
    EXPECT_EQ(model.samples(ReportValue::DcCurrent, Never, Whole).size(), 1u);
    ASSERT_EQ(model.buckets(ReportValue::DcCurrent, Never, Whole).size(), 1u);
    EXPECT_DOUBLE_EQ(model.buckets(ReportValue::DcCurrent, Never, Whole)[0].last, -1);
}

TEST(TrendModel, ASampleOlderThanTenMinutesLivesOnInItsBucket)
{
    TrendModel model;
    model.add(Start, WithVoltage(220));
    // At this point the first sample is 599,999 ms old, one millisecond short of the limit.
    model.add(Start + 10 * Minute - 1, WithVoltage(100));
    EXPECT_EQ(model.samples(ReportValue::DcVoltage, Never, Whole).size(), 2u);

    // Now the first sample is exactly ten minutes old and leaves the samples, while its bucket
    // keeps the 220.
    model.add(Start + 10 * Minute, WithVoltage(100));
    const auto samples = model.samples(ReportValue::DcVoltage, Start, Start + 999);
    EXPECT_TRUE(samples.empty());
    const auto buckets = model.buckets(ReportValue::DcVoltage, Start, Start + 999);
    ASSERT_EQ(buckets.size(), 1u);
    ExpectBucket(buckets[0], Start, 220, 220, 220);
}

TEST(TrendModel, AReportOlderThanTheNewestIsDroppedAndOneAtTheSameTimeKept)
{
    TrendModel model;
    model.add(Start + 2000, WithVoltage(200));
    // Had it been taken, the 999 would have made a bucket of its own at Start + 1000; the single
    // bucket below shows that it did not.
    model.add(Start + 1500, WithVoltage(999));  // older: dropped
    model.add(Start + 2000, WithVoltage(210));  // same millisecond: kept

    EXPECT_EQ(model.newestMs(), Start + 2000);
    EXPECT_EQ(model.droppedCount(), 1);
    const auto samples = model.samples(ReportValue::DcVoltage, Never, Whole);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_DOUBLE_EQ(samples[1].value, 210);
    const auto buckets = model.buckets(ReportValue::DcVoltage, Never, Whole);
    ASSERT_EQ(buckets.size(), 1u);
    ExpectBucket(buckets[0], Start + 2000, 200, 210, 210);
}

TEST(TrendModel, UnreadableValuesAreKeptAsSamplesButLeftOutOfMinAndMax)
{
    TrendModel model;
    // Comparisons with NaN are false, so a range begun with NaN would never take in a later value.
    // The 150 that follows has to start the range.
    model.add(Start, WithVoltage(NaN));        // the second starts unreadable
    model.add(Start + 100, WithVoltage(150));
    model.add(Start + 200, WithVoltage(NaN));
    model.add(Start + 300, WithVoltage(140));
    model.add(Start + 400, WithVoltage(NaN));  // and ends unreadable
    model.add(Start + 1000, WithVoltage(NaN)); // a whole second unreadable

    const auto buckets = model.buckets(ReportValue::DcVoltage, Never, Whole);
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_DOUBLE_EQ(buckets[0].min, 140);
    EXPECT_DOUBLE_EQ(buckets[0].max, 150);
    // The last value follows the newest report even when that is unreadable; min and max keep what
    // could be read.
    EXPECT_TRUE(std::isnan(buckets[0].last));
    EXPECT_TRUE(std::isnan(buckets[1].min));
    EXPECT_TRUE(std::isnan(buckets[1].max));

    const auto samples = model.samples(ReportValue::DcVoltage, Never, Whole);
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_TRUE(std::isnan(samples[0].value));
    // The other values of those reports were readable all along.
    EXPECT_DOUBLE_EQ(model.buckets(ReportValue::HfCurrent, Never, Whole)[1].min, 1);
}

TEST(TrendModel, AnEmptyModelHasNothingToGive)
{
    const TrendModel model;
    EXPECT_TRUE(model.empty());
    EXPECT_TRUE(model.samples(ReportValue::DcVoltage, Never, Whole).empty());
    EXPECT_TRUE(model.buckets(ReportValue::DcVoltage, Never, Whole).empty());
}

TEST(TrendModel, MemoryStaysWithinItsBoundOverEightHoursAtLineRateAndTheRingHoldsTenMinutes)
{
    TrendModel model;
    // Taken before the first report, so that the equality after millions of them shows that the
    // reported size does not grow.
    const std::size_t atStart = model.memoryBytes();
    EXPECT_LE(atStart, 10'200'000u);

    // 29-byte reports back to back on a 3,840 byte/s line, for 8 h 10 min.
    const std::int64_t reports = 3840 * (8 * 3600 + 600) / 29;
    for (std::int64_t i = 0; i < reports; ++i)
        model.add(Start + i * 29'000 / 3840, AllAt(static_cast<double>(i % 1000)));

    EXPECT_EQ(model.memoryBytes(), atStart);
    const auto samples = model.samples(ReportValue::OutputSetting, Never, Whole);
    // The oldest sample may lie one report interval after the cut, 7 or 8 ms in whole
    // milliseconds. A greater distance would mean that the ring overwrote samples still young
    // enough to keep.
    EXPECT_GE(samples.front().timeMs - (model.newestMs() - TrendModel::FullRateSpanMs), 0);
    EXPECT_LE(samples.front().timeMs - (model.newestMs() - TrendModel::FullRateSpanMs), 8)
        << "the ring must reach back the full ten minutes at line rate";
    EXPECT_EQ(model.buckets(ReportValue::OutputSetting, Never, Whole).size(), TrendModel::BucketCount);
}

TEST(TrendModel, SecondsSummedUpElsewhereFillTheBucketsAndReportsGoOnAfterThem)
{
    TrendModel model;
    // A summed-up second fills a bucket but leaves no sample, as there is no single report behind
    // it.
    model.addSecond(Start + 3000, WithVoltage(200), WithVoltage(220), WithVoltage(210));
    model.addSecond(Start + 1000, WithVoltage(1), WithVoltage(1), WithVoltage(1));  // older: dropped
    model.add(Start + 3500, WithVoltage(230));  // the same second: joins its range
    model.add(Start + 4000, WithVoltage(240));

    EXPECT_EQ(model.droppedCount(), 1);
    const auto buckets = model.buckets(ReportValue::DcVoltage, Never, Whole);
    ASSERT_EQ(buckets.size(), 2u);
    ExpectBucket(buckets[0], Start + 3000, 200, 230, 230);
    ExpectBucket(buckets[1], Start + 4000, 240, 240, 240);
    EXPECT_EQ(model.samples(ReportValue::DcVoltage, Never, Whole).size(), 2u);  // only the reports
}

TEST(TrendModel, WhatWasReadElsewhereGoesUnderWhatWasRecordedMeanwhile)
{
    TrendModel older;
    older.add(Start - 2 * Hour, WithVoltage(100));
    older.add(Start - 5000, WithVoltage(110));
    older.add(Start + 200, WithVoltage(120));  // the second both have
    // In order within its own model, so it is accepted here; addOlder is what refuses it, because
    // 900 lies after the newer model's first report at 500.
    older.add(Start + 900, WithVoltage(125));  // after the newer one's first report: dropped
    TrendModel newer;
    newer.add(Start + 500, WithVoltage(200));
    newer.add(Start + 1500, WithVoltage(210));

    newer.addOlder(std::move(older));
    const auto buckets = newer.buckets(ReportValue::DcVoltage, Never, Whole);
    ASSERT_EQ(buckets.size(), 4u);
    ExpectBucket(buckets[0], Start - 2 * Hour, 100, 100, 100);
    // The 120 at 200 ms and the 200 at 500 ms meet in one bucket.
    ExpectBucket(buckets[2], Start, 120, 200, 200);  // both ranges, the newer last value
    ExpectBucket(buckets[3], Start + 1000, 210, 210, 210);
    std::vector<std::int64_t> times;
    for (const TrendSample& sample : newer.samples(ReportValue::DcVoltage, Never, Whole))
        times.push_back(sample.timeMs - Start);
    // The report from two hours back is missing here, being too old for a sample, although its
    // bucket came across.
    EXPECT_EQ(times, (std::vector<std::int64_t>{-5000, 200, 500, 1500})) << "in time order, the last ten minutes";
    EXPECT_EQ(newer.newestMs(), Start + 1500);
    EXPECT_EQ(newer.droppedCount(), 1);
}
