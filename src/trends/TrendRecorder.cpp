#include "trends/TrendRecorder.h"

#include "monitor/Reading.h"

#include <algorithm>

namespace {

bool EarlierThan(const AlarmMark& mark, std::int64_t timeMs)
{
    return mark.timeMs < timeMs;
}

bool LaterThan(std::int64_t timeMs, const AlarmMark& mark)
{
    return timeMs < mark.timeMs;
}

} // namespace

void TrendRecorder::reportDecoded(const Reading& reading, bool shown)
{
    (void)shown;
    model_.add(reading.timeMilliseconds, reading.values);
}

void TrendRecorder::markAlarm(std::int64_t timeMs, const QString& text)
{
    const auto place = std::upper_bound(marks_.begin(), marks_.end(), timeMs, LaterThan);
    marks_.insert(place, AlarmMark{timeMs, text});
    forgetOldMarks();
}

void TrendRecorder::forgetOldMarks()
{
    const std::int64_t oldestKept = marks_.back().timeMs - TrendModel::BucketSpanMs;
    while (marks_.size() > MaxAlarmMarks || marks_.front().timeMs < oldestKept)
        marks_.pop_front();
}

std::vector<AlarmMark> TrendRecorder::alarmMarks(std::int64_t fromMs, std::int64_t toMs) const
{
    const auto first = std::lower_bound(marks_.begin(), marks_.end(), fromMs, EarlierThan);
    const auto last = std::upper_bound(first, marks_.end(), toMs, LaterThan);
    return {first, last};
}
