#pragma once
// Times as the dashboard writes them: short enough for a narrow column.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <algorithm>

// A length of time as hours, minutes and seconds ("1:02:03"), the hours at
// least `hourDigits` wide; a negative one is nought.
inline QString DurationText(qint64 milliseconds, int hourDigits)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, hourDigits, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The time of day of `ms`, with the date in front when it is not the day
// of `nowMs` (both milliseconds since the epoch).
inline QString MomentText(qint64 ms, qint64 nowMs)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(ms);
    const bool today = moment.date() == QDateTime::fromMSecsSinceEpoch(nowMs).date();
    return moment.toString(today ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// MomentText for a list that writes the same moments again every second:
// each costs local times, and a local time a look at the system's time
// zone. The texts are kept until midnight, when the date in front of them
// changes, and for a minute at most, so that a new zone of the system shows.
class MomentTexts {
public:
    QString text(qint64 ms, qint64 nowMs);

private:
    QHash<qint64, QString> texts_;
    qint64 keptFromMs_ = 0;
    qint64 keptUntilMs_ = 0;
};
