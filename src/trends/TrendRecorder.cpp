#include "trends/TrendRecorder.h"

#include "monitor/Event.h"
#include "monitor/Reading.h"
#include "store/StoreReader.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <string_view>

namespace {

bool EarlierThan(const AlarmMark& mark, std::int64_t timeMs)
{
    return mark.timeMs < timeMs;
}

bool LaterThan(std::int64_t timeMs, const AlarmMark& mark)
{
    return timeMs < mark.timeMs;
}

// "Alarm ON F. High" or a flapping summary "Alarm ON F. High x16": the lamp.
std::optional<QString> RaisedLamp(const StoredEvent& event)
{
    constexpr std::string_view Raise = "Alarm ON ";
    if (event.kind != EventKindName(EventKind::AlarmRaised) || !event.text.starts_with(Raise))
        return std::nullopt;
    QString lamp = QString::fromStdString(event.text.substr(Raise.size()));
    static const QRegularExpression Count(QStringLiteral(" x\\d+$"));
    lamp.remove(Count);
    return lamp;
}

} // namespace

void TrendRecorder::reportDecoded(const Reading& reading, bool shown)
{
    (void)shown;
    model_.add(reading.timeMilliseconds, reading.values);
}

void TrendRecorder::markAlarm(std::int64_t timeMs, const QString& text)
{
    // An alarm kept across a restart is both a raise in the store and one
    // in the list: marked once.
    const auto first = std::lower_bound(marks_.begin(), marks_.end(), timeMs, EarlierThan);
    const auto place = std::upper_bound(first, marks_.end(), timeMs, LaterThan);
    if (std::any_of(first, place, [&text](const AlarmMark& mark) { return mark.text == text; }))
        return;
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

bool TrendRecorder::fillFrom(StoreReader& reader, std::int64_t nowMs, std::string& error)
{
    return fillRange(reader, nowMs - TrendModel::BucketSpanMs, nowMs + 1, error);
}

bool TrendRecorder::fillRange(StoreReader& reader, std::int64_t fromMs, std::int64_t toMs, std::string& error,
                              const std::function<bool()>& goOn)
{
    const std::int64_t fullRateFrom = std::max(fromMs, toMs - TrendModel::FullRateSpanMs);
    const bool read =
        reader.forEachSecond(fromMs, fullRateFrom,
                             [this, &goOn](const StoredSecond& second) {
                                 model_.addSecond(second.secondStartMs, second.low, second.high, second.last);
                                 return goOn();
                             })
        && reader.forEachReading(fullRateFrom, toMs,
                                 [this, &goOn](const StoredReading& row) {
                                     model_.add(row.timeMs, row.values);
                                     if (row.repeats > 0)
                                         model_.add(row.lastMs, row.values);
                                     return goOn();
                                 })
        && reader.forEachEvent(fromMs, toMs, [this](const StoredEvent& event) {
               if (const auto lamp = RaisedLamp(event))
                   markAlarm(event.timeMs, *lamp);
               return true;
           });
    if (!read)
        error = reader.error();
    return read;
}
