/*
 * Builds the text of one history record and derives the history file names from the log file name.
 * A record line is three hex fields, a time stamp and the cut text, joined by commas; the
 * functions keep no state.
 */
#include "shell/LogRecord.h"

#include "shell/AnsiText.h"

#include <cstdio>

namespace {

// Pads with zeros on the left and keeps the first `width` digits when there are more: 10 at width
// 4 gives "000A", 0x1234 at width 3 gives "123".
std::string HexField(int value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, static_cast<unsigned>(value));
    return std::string(text).substr(0, static_cast<std::size_t>(width));
}

}  // namespace

std::string FormatRecordStamp(const LocalTime& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d/%02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

std::string BuildLogRecordLine(int recordType, int code, int continuationCount, const LocalTime& t,
                               std::string_view text)
{
    return HexField(recordType, 4) + "," + HexField(code, 2) + "," + HexField(continuationCount, 3) + ","
           + FormatRecordStamp(t) + "," + AnsiCut(text, RecordTextLimit);
}

std::string HistoryBaseName(std::string_view logFileName)
{
    const std::size_t slash = logFileName.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = logFileName.rfind('.');
    // A dot before the last slash belongs to a folder: "/logs.d/run" stays whole, while
    // "/logs.d/run.txt" becomes "/logs.d/run".
    if (dot == std::string_view::npos || dot < nameStart)
        return std::string(logFileName);
    return std::string(logFileName.substr(0, dot));
}

std::string HistoryFileName(std::string_view baseName)
{
    return std::string(baseName) + ".Log";
}

std::string OldHistoryFileName(std::string_view baseName)
{
    return std::string(baseName) + ".OLD";
}
