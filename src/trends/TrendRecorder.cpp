/*
 * Collects decoded values and alarm marks, live from the monitor and from the store for a past
 * stretch of time. A fill reads the events first, which give the marks and the silent stretches,
 * and then the rows, which are unfolded into single reports with the silent stretches left out.
 * Marks from either source pass through markAlarm, which keeps the list sorted, free of repeats
 * and bounded.
 */
#include "trends/TrendRecorder.h"

#include "monitor/Event.h"
#include "monitor/Reading.h"
#include "store/StoreReader.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <set>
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
    // Anchored to the end, so only a trailing count goes and the summary yields the same lamp text
    // as a single raise.
    static const QRegularExpression Count(QStringLiteral(" x\\d+$"));
    lamp.remove(Count);
    return lamp;
}

} // namespace

// At most the last stretch is open. A begin while one is open is ignored, so a silence followed by
// a lost port counts from the silence; an end with none open is ignored too.
void SilentStretches::follow(const StoredEvent& event)
{
    static const std::set<std::string> Begins{std::string(EventKindName(EventKind::Silence)),
                                             std::string(EventKindName(EventKind::PortLost)),
                                             std::string(EventKindName(EventKind::Stopped))};
    static const std::set<std::string> Ends{std::string(EventKindName(EventKind::Resumed)),
                                           std::string(EventKindName(EventKind::PortOpened)),
                                           std::string(EventKindName(EventKind::PortReopened)),
                                           std::string(EventKindName(EventKind::Started))};
    const bool open = !stretches_.empty() && !stretches_.back().second;
    if (Begins.contains(event.kind) && !open)
        stretches_.push_back({event.timeMs, std::nullopt});
    else if (Ends.contains(event.kind) && open)
        stretches_.back().second = event.timeMs;
}

// next_ only moves forward, so a time earlier than one already asked may get a wrong answer. The
// end is exclusive: a stretch from 5000 to 9000 contains 5000 but not 9000. One without an end
// contains everything from its begin on.
bool SilentStretches::contains(std::int64_t timeMs)
{
    // Asked in time order: stretches that ended before are done with.
    while (next_ < stretches_.size() && stretches_[next_].second && *stretches_[next_].second <= timeMs)
        ++next_;
    return next_ < stretches_.size() && stretches_[next_].first <= timeMs;
}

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
    // first to place holds the marks of exactly this time, so only these are compared by text.
    // Inserting at place keeps the deque sorted, which the binary searches rely on.
    const auto place = std::upper_bound(first, marks_.end(), timeMs, LaterThan);
    if (std::any_of(first, place, [&text](const AlarmMark& mark) { return mark.text == text; }))
        return;
    marks_.insert(place, AlarmMark{timeMs, text});
    forgetOldMarks();
}

// Needs at least one mark, which markAlarm has just inserted. Age is measured from the newest
// mark, not from the clock, so a mark that arrives late and lies too far back is dropped at once.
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

// Only the model is moved out of the older recorder; its marks are still intact and go in one by
// one, so that repeats are dropped and the limits hold.
void TrendRecorder::addOlder(TrendRecorder&& older)
{
    model_.addOlder(std::move(older.model_));
    for (const AlarmMark& mark : older.marks_)
        markAlarm(mark.timeMs, mark.text);
}

bool TrendRecorder::fillRange(StoreReader& reader, std::int64_t fromMs, std::int64_t toMs, std::string& error,
                              const GoOn& goOn)
{
    const auto share = [&](std::int64_t timeMs) {
        // The lower bound of 1 avoids a division by zero when the range is empty.
        return static_cast<double>(timeMs - fromMs) / static_cast<double>(std::max<std::int64_t>(toMs - fromMs, 1));
    };
    SilentStretches silent;
    // The events must be read to their end before the first row, because addRow asks for silences
    // that may begin or end within a row. If reading them fails, the && skips the rows.
    const bool read = reader.forEachEvent(fromMs, toMs,
                                          [&](const StoredEvent& event) {
                                              silent.follow(event);
                                              if (const auto lamp = RaisedLamp(event))
                                                  markAlarm(event.timeMs, *lamp);
                                              return true;
                                          })
                   && reader.forEachReading(fromMs, toMs, [&](const StoredReading& row) {
                          // toMs is exclusive, so a row lasting beyond it is cut to the last
                          // millisecond inside the range.
                          addRow(row, std::min(row.lastMs, toMs - 1), silent);
                          return goOn(share(row.timeMs));
                      });
    if (!read)
        error = reader.error();
    return read;
}

// A folded row stands for equal reports from its first time to its last:
// the trend gets one a second between them, as a steady unit gives a
// steady line, except where the store tells that no report came.
void TrendRecorder::addRow(const StoredReading& row, std::int64_t lastMs, SilentStretches& silent)
{
    model_.add(row.timeMs, row.values);
    if (row.repeats == 0)
        return;
    // A repeated row from 1000 to 4500 gives reports at 1000, 2000, 3000, 4000 and 4500. The loop
    // stops short of lastMs, which is added once after it.
    for (std::int64_t t = row.timeMs + 1000; t < lastMs; t += 1000) {
        if (!silent.contains(t))
            model_.add(t, row.values);
    }
    if (lastMs > row.timeMs)
        model_.add(lastMs, row.values);
}
