#pragma once
// One line of a history file taken apart: the fixed fields of a record line
// (type, code, continuation count, stamp) and its text.
#include "history/LogRecord.h"

#include <optional>
#include <string_view>

struct HistoryRecord {
    int type = 0;
    int code = 0;
    int continuationCount = 0;  // lines after this one that belong to it
    LocalTime stamp{};
    std::string_view text;      // after the fourth comma, may hold commas
};

// Nothing when the line is not a record line: a field of the wrong width, a
// number that is not upper-case hexadecimal, a stamp that is no date and
// time. The stamp's separators may be any non-digit, as a locale makes them.
std::optional<HistoryRecord> ParseHistoryLine(std::string_view line);

// "yyyy-mm-dd hh:nn:ss", the form spreadsheets read as a date and time.
std::string IsoStamp(const LocalTime& t);
