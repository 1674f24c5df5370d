#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum RecordType : int { lrReceived = 0, lrOperator = 1, lrSystem = 2, lrRemark = 3, lrPlain = 4, lrTextOnly = 5 };

struct LocalTime {
    int year, month, day, hour, minute, second;
    bool operator==(const LocalTime&) const = default;
};

constexpr std::size_t LogFileSizeLimit = 1000000;
constexpr int ListLineLimit = 300;
constexpr std::size_t RecordTextLimit = 100;

// One history record line without its CR LF:
// type (4 hex digits), code (2), continuation count (3), stamp
// ("mm/dd/yyyy/hh:nn:ss"), text.
// A number wider than its field keeps its leading digits; a negative one is
// written as 8 hex digits first. The text is cut to 100 bytes without
// splitting a double-byte character.
std::string BuildLogRecordLine(int recordType, int code, int continuationCount, const LocalTime& t,
                               std::string_view text);
// The same line, appended to `line` (a buffer kept from record to record).
void AppendLogRecordLine(std::string& line, int recordType, int code, int continuationCount, const LocalTime& t,
                         std::string_view text);

// "yyyy-mm-dd hh:nn:ss", the stamp of the CSV files made from records.
void AppendIsoStamp(std::string& out, const LocalTime& t);

// The log file name without its extension: the last "." of the file-name part
// and what follows; a name without one is kept as it is. A name beginning
// with "~/" is in the home folder ($HOME), as a shell would read it.
std::string HistoryBaseName(std::string_view logFileName);
std::string HistoryFileName(std::string_view baseName);     // + ".Log"
std::string OldHistoryFileName(std::string_view baseName);  // + ".OLD"
