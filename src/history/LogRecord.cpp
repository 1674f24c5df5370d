/*
 * Formats history records as text and derives the names of the files that hold them.
 * BuildLogRecordLine hands a fresh string to AppendLogRecordLine, which appends the hex fields,
 * the stamp and the cut text in a fixed order. Both stamp styles share one field writer, and the
 * record stamp is cached per thread. HistoryBaseName yields the stem to which the two file name
 * functions add their endings.
 */
#include "history/LogRecord.h"

#include "history/AnsiText.h"
#include "report/HexText.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace {

// A number wider than its field keeps its leading digits.
void AppendHexField(std::string& out, int value, int width)
{
    // An unsigned int has at most 8 hex digits; the fields are narrower.
    constexpr int MostDigits = 8;
    auto digits = static_cast<unsigned>(value);
    int count = 1;
    for (unsigned rest = digits >> 4; rest != 0; rest >>= 4)
        ++count;
    // With a width of 4, 0x12345 has count 5, so one digit is dropped and 1234 remains.
    const int shown = std::clamp(width, 0, MostDigits);
    // Digits beyond the field are the last ones: they are dropped first.
    for (int dropped = count - shown; dropped > 0; --dropped)
        digits >>= 4;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(shown), '0');
    // Fills from the right and stops when no digits are left, so the zeros from the resize stay as
    // padding: 0x25 in width 4 gives 0025, and 0 writes nothing over its zeros.
    for (char* digit = out.data() + start + shown - 1; digits != 0; --digit, digits >>= 4)
        *digit = HexDigits[digits & 0xF];
}

struct StampField {
    int value;
    int width;
    char after;  // 0: the last field
};

void AppendStampFields(std::string& out, std::initializer_list<StampField> fields)
{
    for (const StampField& field : fields) {
        AppendDecimal(out, field.value, field.width);
        if (field.after != 0)
            out += field.after;
    }
}

void AppendRecordStamp(std::string& out, const LocalTime& t)
{
    AppendStampFields(out, {{t.month, 2, '/'}, {t.day, 2, '/'}, {t.year, 4, '/'},
                            {t.hour, 2, ':'}, {t.minute, 2, ':'}, {t.second, 2, 0}});
}

// A report makes many records within one second: their common stamp is made
// once.
const std::string& RecordStamp(const LocalTime& t)
{
    thread_local std::optional<LocalTime> stamped;
    thread_local std::string stamp;
    // An empty optional differs from any time, so the first call on a thread formats too. The
    // returned reference shows a new stamp after a call with another time, so callers copy it at
    // once.
    if (stamped != t) {
        stamped = t;
        stamp.clear();
        AppendRecordStamp(stamp, t);
    }
    return stamp;
}

}  // namespace

void AppendIsoStamp(std::string& out, const LocalTime& t)
{
    AppendStampFields(out, {{t.year, 4, '-'}, {t.month, 2, '-'}, {t.day, 2, ' '},
                            {t.hour, 2, ':'}, {t.minute, 2, ':'}, {t.second, 2, 0}});
}

std::string BuildLogRecordLine(int recordType, int code, int continuationCount, const LocalTime& t,
                               std::string_view text)
{
    std::string line;
    // The 32 bytes are the fixed part: 4 + 2 + 3 hex digits, a 19-character stamp and four commas.
    line.reserve(32 + RecordTextLimit);
    AppendLogRecordLine(line, recordType, code, continuationCount, t, text);
    return line;
}

void AppendLogRecordLine(std::string& line, int recordType, int code, int continuationCount, const LocalTime& t,
                         std::string_view text)
{
    AppendHexField(line, recordType, 4);
    line += ',';
    AppendHexField(line, code, 2);
    line += ',';
    AppendHexField(line, continuationCount, 3);
    line += ',';
    line += RecordStamp(t);
    line += ',';
    line += text.substr(0, AnsiCutLength(text, RecordTextLimit));
}

std::string HistoryBaseName(std::string_view written)
{
    const char* home = std::getenv("HOME");
    const bool inHome = written.starts_with("~/") && home && *home;
    // Dropping only the "~" keeps the slash: with HOME=/home/u, "~/run.txt" becomes
    // "/home/u/run.txt". If HOME is unset or empty, the name stays as written.
    const std::string expanded = inHome ? home + std::string(written.substr(1)) : std::string(written);
    const std::string_view logFileName = expanded;
    const std::size_t slash = logFileName.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = logFileName.rfind('.');
    // A dot before the last slash belongs to a folder: "logs.d/run" is kept whole, while
    // "logs.d/run.1.txt" becomes "logs.d/run.1".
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
