#include "dashboard/RangeAlarms.h"

#include "dashboard/EventRows.h"

#include <algorithm>

namespace {

// The newest occurrence of `name` that `missing` still allows to take the
// step, or a new one raised before the range.
RangeAlarm& OccurrenceOf(std::vector<RangeAlarm>& alarms, const QString& name,
                         std::optional<std::int64_t> RangeAlarm::*missing)
{
    const auto found = std::find_if(alarms.rbegin(), alarms.rend(), [&](const RangeAlarm& alarm) {
        return alarm.name == name && !(alarm.*missing);
    });
    if (found != alarms.rend())
        return *found;
    // Oldest first: one whose raise came before the range goes first.
    return *alarms.insert(alarms.begin(), RangeAlarm{name, {}, {}, {}});
}

} // namespace

std::vector<RangeAlarm> AlarmsOf(const std::vector<EventRow>& oldestFirst)
{
    std::vector<RangeAlarm> alarms;  // oldest raise first
    for (const EventRow& row : oldestFirst) {
        if (row.kind == QLatin1String("alarm_raised"))
            alarms.push_back({row.name, row.timeMs, {}, {}});
        else if (row.kind == QLatin1String("alarm_cleared"))
            OccurrenceOf(alarms, row.name, &RangeAlarm::clearedMs).clearedMs = row.timeMs;
        else if (row.kind == QLatin1String("alarm_acknowledged"))
            OccurrenceOf(alarms, row.name, &RangeAlarm::acknowledgedMs).acknowledgedMs = row.timeMs;
    }
    std::reverse(alarms.begin(), alarms.end());
    return alarms;
}
