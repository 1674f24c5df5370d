/*
 * Writes alarm occurrences as a JSON array in the order of the deque, leaving out the normal ones.
 * Times go through IsoLocalTime, so they have the same form as in readings and events.
 */
#include "publish/PublishAlarms.h"

#include "publish/PublishJson.h"

namespace {

const char* StateName(AlarmState state)
{
    switch (state) {
    case AlarmState::RaisedUnacknowledged:
        return "raised";
    case AlarmState::RaisedAcknowledged:
        return "acknowledged";
    case AlarmState::ClearedUnacknowledged:
        return "cleared";
    case AlarmState::Normal:
        break;
    }
    return "normal";
}

std::string TimeJson(const QDateTime& time)
{
    return '"' + IsoLocalTime(time.toMSecsSinceEpoch()) + '"';
}

} // namespace

std::string AlarmsJson(const std::deque<AlarmOccurrence>& occurrences)
{
    std::string json = "[";
    for (const AlarmOccurrence& occurrence : occurrences) {
        if (occurrence.state == AlarmState::Normal)
            continue;
        // The text starts as "[" with length 1, so a greater length means an entry was written.
        // Counting occurrences instead would leave a leading comma after a skipped normal one.
        json += std::string(json.size() > 1 ? "," : "") + "{\"name\":"
                + JsonString(AlarmTracker::AlarmName(occurrence.alarm)) + ",\"state\":\""
                + StateName(occurrence.state) + "\",\"raised\":" + TimeJson(occurrence.raised) + ",\"cleared\":"
                + (occurrence.cleared ? TimeJson(*occurrence.cleared) : std::string("null")) + '}';
    }
    return json + ']';
}
