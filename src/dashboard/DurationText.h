#pragma once
// A length of time as hours, minutes and seconds ("1:02:03"), the hours at
// least `hourDigits` wide; a negative one is nought.
#include <QString>
#include <algorithm>

inline QString DurationText(qint64 milliseconds, int hourDigits)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, hourDigits, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
