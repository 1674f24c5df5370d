// The tracker's records are events of the core: kind, the alarm's or lamp's
// name, the reading's time and the record's text, with or without the record.
#include "alarms/TrackerFixture.h"

#include <pwd.h>
#include <unistd.h>

namespace {

std::string Line(const Event& e, std::int64_t startMs)
{
    return std::to_string(e.timeMilliseconds - startMs) + " " + std::string(EventKindName(e.kind)) + " [" + e.name
           + "] " + e.text + (e.recorded ? " recorded" : "") + (e.user.empty() ? "" : " by " + e.user);
}

// The account this test runs under: who acknowledges here.
std::string ThisAccount()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : "";
}

} // namespace

TEST_F(TrackerFixture, AlarmAndStatusChangesAreNumberedEventsWithTheirNamesRecordedOrNot)
{
    for (const bool records : {true, false}) {
        SCOPED_TRACE(records ? "Records=1" : "Records=0");
        log.events.clear();
        Track(records ? "" : "[Alarm]\nRecords=0\n");
        const std::int64_t start = StartMs();
        const std::size_t first = log.events.size();
        Show(1000, {LampNamed("F. High"), LampNamed("Heat ON")});
        Show(1100, {LampNamed("Heat ON")});
        clock.now = clock.now.addSecs(9);
        tracker->acknowledgeAll();
        Show(500, {});  // half a second after the acknowledgement

        const std::string mark = records ? " recorded" : "";
        std::vector<std::string> told;
        for (std::size_t k = first; k < log.events.size(); ++k)
            told.push_back(Line(log.events[k], start));
        EXPECT_EQ(told, (std::vector<std::string>{"1000 status_on [Heat ON] Status ON Heat ON" + mark,
                                                  "1000 alarm_raised [F. High] Alarm ON F. High" + mark,
                                                  "1100 alarm_cleared [F. High] Alarm OFF F. High" + mark,
                                                  "9000 alarm_acknowledged [F. High] Alarm ACK F. High" + mark + " by " + ThisAccount(),
                                                  "9500 status_off [Heat ON] Status OFF Heat ON" + mark}));
        for (std::size_t k = first + 1; k < log.events.size(); ++k)
            EXPECT_EQ(log.events[k].seq, log.events[k - 1].seq + 1);
        tracker.reset();
        core.reset();
        clock.now = clock.now.addSecs(60);
    }
}
