/*
 * Holds a window length and either the live state or the start of a past range. The caller passes
 * in the present time, so nothing here reads a clock. Steps and picked starts all go through
 * showFrom, which alone decides whether a start means a past range or live.
 */
#include "dashboard/HistoryRange.h"

#include <QDateTime>
#include <algorithm>

namespace {

constexpr std::int64_t MinuteMs = 60 * 1000;
constexpr std::int64_t DayMs = 24 * 60 * MinuteMs;

QString TimeText(const QDateTime& time, bool withDate, bool withSeconds)
{
    const QString clock = withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    return time.toString(withDate ? QStringLiteral("yyyy-MM-dd ") + clock : clock);
}

} // namespace

// At least one second: windowStartAtOrBefore takes a remainder by the window, which must not be
// zero.
HistoryRange::HistoryRange(std::int64_t windowMs) : windowMs_(std::max<std::int64_t>(windowMs, 1000)) {}

void HistoryRange::setWindow(std::int64_t windowMs)
{
    windowMs_ = std::max<std::int64_t>(windowMs, 1000);
}

std::int64_t HistoryRange::windowStartAtOrBefore(std::int64_t timeMs) const
{
    // A window that does not divide the day starts on a whole minute.
    const std::int64_t unit = DayMs % windowMs_ == 0 ? windowMs_ : MinuteMs;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(timeMs);
    const QDateTime midnight(time.date(), QTime(0, 0));
    const std::int64_t sinceMidnight = midnight.msecsTo(time);
    // With a window of one hour, 03:20 is 200 minutes after midnight; the remainder of 20 is taken
    // off, giving 03:00.
    return midnight.addMSecs(sinceMidnight - sinceMidnight % unit).toMSecsSinceEpoch();
}

void HistoryRange::stepBack(std::int64_t nowMs)
{
    // Live at 10:20 with a one-hour window, 09:20 rounds down to 09:00, so 09:00–10:00 is shown. A
    // past range moves by exactly one window and keeps a start picked off the boundaries.
    showFrom(live_ ? windowStartAtOrBefore(nowMs - windowMs_) : startMs_ - windowMs_, nowMs);
}

void HistoryRange::stepForward(std::int64_t nowMs)
{
    if (!live_)
        showFrom(startMs_ + windowMs_, nowMs);
}

void HistoryRange::pickStart(std::int64_t startMs, std::int64_t nowMs)
{
    showFrom(startMs, nowMs);
}

void HistoryRange::showFrom(std::int64_t startMs, std::int64_t nowMs)
{
    // Going live leaves startMs_ as it was; it has no meaning until a past range is shown again.
    live_ = startMs >= nowMs;
    if (!live_)
        startMs_ = startMs;
}

TimeRange HistoryRange::range(std::int64_t nowMs) const
{
    return live_ ? TimeRange{nowMs - windowMs_, nowMs} : TimeRange{startMs_, startMs_ + windowMs_};
}

QString HistoryRange::indicator() const
{
    return live_ ? QStringLiteral("LIVE") : QStringLiteral("HISTORY ") + periodText();
}

QString HistoryRange::periodText() const
{
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(startMs_);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(startMs_ + windowMs_);
    const bool seconds = from.time().second() != 0 || to.time().second() != 0;
    return QStringLiteral("%1–%2").arg(TimeText(from, true, seconds), TimeText(to, to.date() != from.date(), seconds));
}
