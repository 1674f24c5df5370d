// The history explorer's range without a window: stepping by one window on
// the window's boundaries, a picked start, the indicator and the way back
// to live.
#include "dashboard/HistoryRange.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <functional>

namespace {

constexpr std::int64_t MinuteMs = 60'000;
constexpr std::int64_t HourMs = 60 * MinuteMs;

// Local time in December 2026, as milliseconds since the epoch. The indicator's texts are in local
// time too, so the cases hold in whatever zone the tests run.
std::int64_t At(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

// Deliberately on no boundary: it lies inside its minute, its ten minutes, its hour and its eight
// hours, so a range that starts on a boundary can be told from one that merely ends now.
const std::int64_t Now = At(16, 4, 23, 10);

// One walk through the range: from live with the given window, the steps are taken in order, then
// both the text and the times must match.
struct Case {
    const char* what;
    std::int64_t windowMs;
    // Each step that depends on the time is handed `Now`, so no case reads the real clock.
    std::function<void(HistoryRange&)> steps;
    const char* indicator;
    TimeRange range;
};

class HistoryRangeCases : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(HistoryRangeCases, ShowsTheRangeTheStepsLeadTo)
{
    const Case& c = GetParam();
    // A new object for each case, so that no case starts from where another one ended.
    HistoryRange range(c.windowMs);
    c.steps(range);
    EXPECT_EQ(range.indicator().toStdString(), c.indicator) << c.what;
    // `Now` is needed because a live range is not fixed: with a window of one hour it is 03:23:10
    // to 04:23:10.
    EXPECT_EQ(range.range(Now), c.range) << c.what;
}

// The expected starts follow from 04:23:10. Eight-hour blocks begin at 00:00, 08:00 and 16:00; the
// current one began at 00:00, so one step back is 16:00–00:00. For ten minutes the current block
// is 04:20, and the step leads to 04:10. Seven minutes do not divide the day's 1440, so the time
// is cut to the minute, 04:23, and seven are taken off: 04:16. Going forward from 04:00, the next
// start would be 05:00, later than now, and that means live.
INSTANTIATE_TEST_SUITE_P(
    Steps, HistoryRangeCases,
    ::testing::Values(
        Case{"at first", HourMs, [](HistoryRange&) {}, "LIVE", {Now - HourMs, Now}},
        Case{"back from live: the whole hour before the live one", HourMs,
             [](HistoryRange& r) { r.stepBack(Now); }, "HISTORY 2026-12-16 03:00–04:00", {At(16, 3, 0), At(16, 4, 0)}},
        Case{"back twice", HourMs, [](HistoryRange& r) { r.stepBack(Now), r.stepBack(Now); },
             "HISTORY 2026-12-16 02:00–03:00", {At(16, 2, 0), At(16, 3, 0)}},
        Case{"back twice, forward once", HourMs,
             [](HistoryRange& r) { r.stepBack(Now), r.stepBack(Now), r.stepForward(Now); },
             "HISTORY 2026-12-16 03:00–04:00", {At(16, 3, 0), At(16, 4, 0)}},
        Case{"forward into the range that holds now", HourMs,
             [](HistoryRange& r) { r.stepBack(Now), r.stepForward(Now); }, "HISTORY 2026-12-16 04:00–05:00",
             {At(16, 4, 0), At(16, 5, 0)}},
        Case{"forward past now is live again", HourMs,
             [](HistoryRange& r) { r.stepBack(Now), r.stepForward(Now), r.stepForward(Now); }, "LIVE",
             {Now - HourMs, Now}},
        Case{"forward while live stays live", HourMs, [](HistoryRange& r) { r.stepForward(Now); }, "LIVE",
             {Now - HourMs, Now}},
        Case{"eight hours start at 16:00 of the day before; the end names its day", 8 * HourMs,
             [](HistoryRange& r) { r.stepBack(Now); }, "HISTORY 2026-12-15 16:00–2026-12-16 00:00",
             {At(15, 16, 0), At(16, 0, 0)}},
        Case{"ten minutes", 10 * MinuteMs, [](HistoryRange& r) { r.stepBack(Now); }, "HISTORY 2026-12-16 04:10–04:20",
             {At(16, 4, 10), At(16, 4, 20)}},
        Case{"a zoomed span that does not divide the day starts on a minute", 7 * MinuteMs,
             [](HistoryRange& r) { r.stepBack(Now); }, "HISTORY 2026-12-16 04:16–04:23", {At(16, 4, 16), At(16, 4, 23)}},
        Case{"a picked start, to the second", HourMs, [](HistoryRange& r) { r.pickStart(At(16, 1, 30, 15), Now); },
             "HISTORY 2026-12-16 01:30:15–02:30:15", {At(16, 1, 30, 15), At(16, 2, 30, 15)}},
        Case{"a picked start from now on is live", HourMs,
             [](HistoryRange& r) { r.stepBack(Now), r.pickStart(Now, Now); }, "LIVE", {Now - HourMs, Now}},
        Case{"a new window keeps the start", HourMs, [](HistoryRange& r) { r.stepBack(Now), r.setWindow(10 * MinuteMs); },
             "HISTORY 2026-12-16 03:00–03:10", {At(16, 3, 0), At(16, 3, 10)}},
        Case{"back to live in one step", HourMs,
             [](HistoryRange& r) { r.stepBack(Now), r.stepBack(Now), r.backToLive(); }, "LIVE", {Now - HourMs, Now}}));
