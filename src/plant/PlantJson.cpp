/*
 * Writes the units as a JSON array in the order given. Names and state words go through
 * JsonString, while the unit's own messages are spliced in as received; that works because
 * PlantUnits keeps only payloads that parsed as JSON.
 */
#include "plant/PlantJson.h"

#include "publish/PublishJson.h"

#include <cstdio>

namespace {

std::string OrNull(const std::string& json)
{
    return json.empty() ? "null" : json;
}

std::string TimeOrNull(std::int64_t ms)
{
    return ms == 0 ? "null" : '"' + IsoLocalTime(ms) + '"';
}

// One decimal: a reading 12,340 ms old gives 12.3. A reading stamped later than nowMs counts as
// 0.0 old, not as negative.
std::string AgeSeconds(std::int64_t readingMs, std::int64_t nowMs)
{
    if (readingMs == 0)
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(std::max<std::int64_t>(nowMs - readingMs, 0)) / 1000);
    return text;
}

std::string UnitJson(const PlantUnit& unit, std::int64_t nowMs)
{
    const std::string worst = unit.worstAlarm();
    return "{\"unit\":" + JsonString(unit.name) + ",\"status\":" + JsonString(unit.status.empty() ? "unknown" : unit.status)
           + ",\"state\":" + JsonString(StateName(unit.state())) + ",\"since\":" + TimeOrNull(unit.stateSinceMs())
           + ",\"unacknowledged\":" + std::to_string(unit.unacknowledged())
           + ",\"worst_alarm\":" + (worst.empty() ? "null" : JsonString(worst)) + ",\"alarms\":" + unit.alarmsText
           + ",\"reading\":" + OrNull(unit.readingText) + ",\"age_seconds\":" + AgeSeconds(unit.readingMs, nowMs)
           + ",\"last_event\":" + OrNull(unit.eventText) + ",\"meta\":" + OrNull(unit.metaText) + '}';
}

} // namespace

std::string UnitsJson(const std::vector<PlantUnit>& units, std::int64_t nowMs)
{
    std::string json = "[";
    // Longer than the opening bracket means a unit is already in, so a comma goes first; no units
    // gives [].
    for (const PlantUnit& unit : units)
        json += (json.size() > 1 ? "," : "") + UnitJson(unit, nowMs);
    return json + ']';
}
