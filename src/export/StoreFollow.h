#pragma once
// quenmark-export --follow: a reading store read as the program writes it,
// for a person at a terminal. Each event comes as a line of its own, the
// newest reading at most once a look (the program looks once a second),
// its values named with their units.
#include "store/StoreReader.h"

#include <cstdint>
#include <string>

// "2026-12-16 08:00:01.234  Comm Lost Port.1 (/dev/ttyUSB0) [event 812]"
std::string FollowedEventLine(const StoredEvent& event);
// "2026-12-16 08:00:01.234  DC voltage 220 V, DC current 4.5 A, ...,
// Temperature 2 40 ℃", then "; alarms lit: ALARM, F. High" when any is.
// The time is the arrival of the row's last report.
std::string FollowedReadingLine(const StoredReading& reading);

class StoreFollower {
public:
    // Follows from `fromMs` on: events and readings that arrived earlier
    // are passed over.
    StoreFollower(StoreReader& reader, std::int64_t fromMs) : reader_(reader), fromMs_(fromMs) {}

    // The lines of what was stored since the last look, each with its line
    // feed: the new events in the order they were stored, then the newest
    // reading if a report came. False with the reader's error() when the
    // store cannot be read; a store whose tables the program has not made
    // yet has nothing to tell.
    bool look(std::string& lines);

private:
    bool LookAtEvents(std::string& lines);
    bool LookAtNewestReading(std::string& lines);

    StoreReader& reader_;
    std::int64_t fromMs_;
    std::int64_t lastEventId_ = 0;
    std::int64_t lastReportSeq_ = 0;  // the newest report already told
};
