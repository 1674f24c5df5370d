/*
 * Builds the JSON texts for readings and events by appending to a string, with helpers for times,
 * numbers and escaped strings that the alarm and meta messages partly share. Optional fields come
 * last and are left out when they do not apply.
 */
#include "publish/PublishJson.h"

#include "monitor/Event.h"
#include "report/ReportLamps.h"
#include "report/ReportValues.h"
#include "store/StoreSchema.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// As the report gives it: with its field's decimals, so that a value that
// happens to be whole still reads as the same type ("4.0").
std::string Number(double value, int decimals)
{
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value))
        return "null";
    char text[330];  // the largest double written out in full
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

std::string IsoLocalTime(std::int64_t milliseconds)
{
    // Reports come many a second: the date, time and offset of a second
    // are worked out once (local time conversion is the dear part).
    thread_local std::int64_t cachedSecond = std::numeric_limits<std::int64_t>::min();
    // Each thread has its own cache, so no lock is needed.
    thread_local std::string cachedTime, cachedOffset;
    // Rounds down before 1970 too: -1 ms gives second -1 and a fraction of 999. Plain division
    // would give second 0 and a negative fraction.
    const std::int64_t second = milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000;
    if (second != cachedSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000);
        const int offsetMinutes = local.offsetFromUtc() / 60;
        // The sign is written once, apart from the digits: -210 minutes becomes "-03:30", where
        // dividing the negative number would put a minus in both parts.
        const int magnitude = std::abs(offsetMinutes);
        char offset[16];
        std::snprintf(offset, sizeof offset, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                      magnitude % 60);
        cachedTime = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
        cachedOffset = offset;
        cachedSecond = second;
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds - second * 1000));
    return cachedTime + fraction + cachedOffset;
}

std::string JsonString(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + '"';
}

std::string JsonStrings(const std::vector<std::string_view>& texts)
{
    std::string json = "[";
    for (const std::string_view text : texts)
        json += (json.size() > 1 ? "," : "") + JsonString(text);
    return json + ']';
}

std::string ReadingJson(const StoredReading& reading)
{
    std::string json = "{\"seq\":" + std::to_string(reading.seq) + ",\"time\":\"" + IsoLocalTime(reading.timeMs) + '"';
    // One index serves the values, their column names and their fields, so the three must keep the
    // same order and length.
    for (std::size_t k = 0; k < reading.values.size(); ++k)
        json += ",\"" + std::string(store_schema::ValueColumns[k]) + "\":"
                + Number(reading.values[k], DecimalsOf(ReportValueFields[k]));
    json += ",\"status1\":" + std::to_string(reading.status1) + ",\"status2\":" + std::to_string(reading.status2);
    json += ",\"alarms\":" + JsonStrings(LitAlarmLamps(reading.status1, reading.status2));
    // Without repeats both times would say the same, so neither field is written.
    if (reading.repeats > 0)
        json += ",\"repeats\":" + std::to_string(reading.repeats) + ",\"last_time\":\"" + IsoLocalTime(reading.lastMs)
                + '"';
    return json + '}';
}

std::string EventJson(const Event& event)
{
    std::string json = "{\"seq\":" + std::to_string(event.seq) + ",\"time\":\"" + IsoLocalTime(event.timeMilliseconds)
                       + "\",\"kind\":" + JsonString(EventKindName(event.kind)) + ",\"text\":" + JsonString(event.TextUtf8());
    // Tests whether a port is present, not its number, so a port 0 would still be written.
    if (event.port)
        json += ",\"port\":" + std::to_string(*event.port);
    if (!event.name.empty())
        json += ",\"name\":" + JsonString(event.name);
    if (!event.user.empty())
        json += ",\"user\":" + JsonString(event.user);
    return json + '}';
}
