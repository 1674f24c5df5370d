#pragma once
// One complete report as the monitor core hands it to its listeners.
#include "report/ReportDecoding.h"
#include "report/ReportFrame.h"
#include "report/ReportValues.h"

#include <QDateTime>
#include <cstdint>

struct Reading {
    QDateTime time;                  // local time of arrival, to the second
    std::int64_t timeMilliseconds;   // the same instant, milliseconds since the epoch
    ReportValues values;             // in the units of the monitor page; NaN where unreadable
    DecodedReport page;              // captions, status bytes and lamps as the page shows them
    ReportFrame raw;                 // the 29 bytes as received
    std::int64_t seq = 0;            // its number, the same for every listener (ReadingNumbers.h)

    std::uint8_t Status1() const { return page.Status1; }
    std::uint8_t Status2() const { return page.Status2; }
};
