/*
 * Composes the retained description of the unit: its values with units and resolutions, its lamps,
 * and the names of the link alarms. It draws on the same tables and name functions as the other
 * messages, so a subscriber can match them by text.
 */
#include "publish/PublishMeta.h"

#include "alarms/AlarmTracker.h"
#include "publish/PublishJson.h"
#include "report/ReportLamps.h"
#include "report/ReportValues.h"
#include "store/StoreSchema.h"

#include <cstdio>

namespace {

// 1.0 or 0.1: a number with a fraction either way.
std::string Resolution(int decimals)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.*f", decimals > 0 ? decimals : 1, decimals > 0 ? 1.0 / 10 : 1.0);
    return text;
}

std::string ValuesJson()
{
    std::string json = "[";
    // The field name is the key that ReadingJson uses for the same index; changing one alone would
    // break the match.
    for (std::size_t k = 0; k < ReportValueCount; ++k) {
        const auto value = static_cast<ReportValue>(k);
        json += std::string(k > 0 ? "," : "") + "{\"field\":" + JsonString(store_schema::ValueColumns[k])
                + ",\"name\":" + JsonString(ReportValueName(value)) + ",\"unit\":" + JsonString(ReportValueUnit(value))
                + ",\"resolution\":" + Resolution(DecimalsOf(ReportValueFields[k])) + '}';
    }
    return json + ']';
}

std::string LampsJson()
{
    std::string json = "[";
    // The bit's lit level is given because some lamps may be lit at 0: a subscriber compares the
    // bit with lit_when.
    for (const LampInfo& lamp : ReportLamps())
        json += std::string(json.size() > 1 ? "," : "") + "{\"name\":" + JsonString(lamp.name)
                + ",\"status_byte\":" + std::to_string(lamp.statusByte) + ",\"bit\":" + std::to_string(lamp.bit)
                + ",\"lit_when\":" + (lamp.litWhenSet ? "1" : "0") + ",\"kind\":" + (lamp.alarm ? "\"alarm\"" : "\"status\"")
                + '}';
    return json + ']';
}

} // namespace

std::string MetaJson(const std::string& unit)
{
    // The link alarms are listed apart as they have no entry from the lamp table; AlarmsJson names
    // them through the same AlarmName.
    return "{\"program\":\"quenmark\",\"version\":" + JsonString(QUENMARK_VERSION) + ",\"unit\":" + JsonString(unit)
           + ",\"values\":" + ValuesJson() + ",\"lamps\":" + LampsJson() + ",\"link_alarms\":"
           + JsonStrings({AlarmTracker::AlarmName(AlarmTracker::CommLost), AlarmTracker::AlarmName(AlarmTracker::NoReport)})
           + '}';
}
