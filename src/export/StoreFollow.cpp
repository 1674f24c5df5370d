/*
 * Turns what was added to a store since the last look into lines for a terminal. StoreFollower
 * remembers the id of the last event and the number of the last report it has passed, and each
 * look reads on from there. Events come in pages until none are left; of the readings, the newest
 * alone is told.
 */
#include "export/StoreFollow.h"

#include "export/ExportRows.h"
#include "export/LocalStamp.h"
#include "report/ReportValues.h"

#include <charconv>
#include <cmath>

namespace {

// Events read at a time; a store followed from long ago is read in pages.
constexpr std::size_t EventPage = 1000;

std::string Stamped(std::int64_t ms, const std::string& text)
{
    LocalStamp stamp;
    return std::string(stamp.format(ms)) + "  " + text + "\n";
}

std::string ValueText(ReportValue which, double value)
{
    if (std::isnan(value))
        return std::string(ReportValueName(which)) + " unreadable";
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed,
                                   DecimalsOf(FieldOf(which))).ptr;
    return std::string(ReportValueName(which)) + " " + std::string(number, end) + " "
           + std::string(ReportValueUnit(which));
}

// A row folds repeated reports: number 100 with 3 repeats stands for reports up to 103. A row that
// gains a repeat therefore counts as news.
std::int64_t LastReportOf(const StoredReading& reading)
{
    return reading.seq + reading.repeats;
}

std::int64_t LastArrivalOf(const StoredReading& reading)
{
    return reading.repeats > 0 ? reading.lastMs : reading.timeMs;
}

}  // namespace

std::string FollowedEventLine(const StoredEvent& event)
{
    std::string text = event.text;
    // A terminal takes control characters as commands: none get through.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    if (event.seq > 0)
        text += " [event " + std::to_string(event.seq) + "]";
    return Stamped(event.timeMs, text);
}

std::string FollowedReadingLine(const StoredReading& reading)
{
    std::string text;
    for (std::size_t i = 0; i < ReportValueCount; ++i)
        text += (i > 0 ? ", " : "") + ValueText(static_cast<ReportValue>(i), reading.values[i]);
    const std::string alarms = LitAlarmNames(reading.status1, reading.status2);
    if (!alarms.empty())
        text += " - alarms lit: " + alarms;
    return Stamped(LastArrivalOf(reading), text);
}

bool StoreFollower::look(std::string& lines)
{
    if (!reader_.made())
        return reader_.error().empty();
    // Events come first, and if they fail the reading is not looked at. On false, `lines` may
    // already hold events that will not be read again.
    return LookAtEvents(lines) && LookAtNewestReading(lines);
}

bool StoreFollower::LookAtEvents(std::string& lines)
{
    for (;;) {
        const std::vector<StoredEvent> events = reader_.eventsAfter(lastEventId_, EventPage);
        if (!reader_.error().empty())
            return false;
        for (const StoredEvent& event : events) {
            // Moved on for events before `fromMs_` too, or every look would read them again.
            lastEventId_ = event.id;
            if (event.timeMs >= fromMs_)
                lines += FollowedEventLine(event);
        }
        // A short page is the last one: 2500 events come as 1000, 1000 and 500. Exactly 1000 take
        // a second, empty read.
        if (events.size() < EventPage)
            return true;
    }
}

bool StoreFollower::LookAtNewestReading(std::string& lines)
{
    const std::optional<StoredReading> newest = reader_.newestReading();
    // Asked before `newest`, because an empty result alone does not tell a failed read from a
    // store without readings.
    if (!reader_.error().empty())
        return false;
    if (!newest || LastReportOf(*newest) <= lastReportSeq_)
        return true;
    // Set before the time check, so that a reading passed over as too early is not considered
    // again.
    lastReportSeq_ = LastReportOf(*newest);
    if (LastArrivalOf(*newest) >= fromMs_)
        lines += FollowedReadingLine(*newest);
    return true;
}
