/*
 * Takes a history line apart by fixed column positions instead of searching for commas. The length
 * and the four commas are checked first, and the later steps rely on that when they index into the
 * line. One bad field makes the whole line no record. The text in the result is a view into the
 * caller's line, so that buffer must outlive the record.
 */
#include "split/HistoryLine.h"

#include "report/HexText.h"

#include <array>
#include <string>

namespace {

// Every field starts one past its comma, so the commas sit at 4, 7, 11 and 31; the stamp fills 12
// to 30, as 12 + 19 = 31.
constexpr std::size_t TypeAt = 0, CodeAt = 5, CountAt = 8, StampAt = 12, TextAt = 32;
constexpr std::size_t StampWidth = 19;

// Each digit shifts the value by 16: "01F" gives 0, then 1, then 1 * 16 + 15 = 31.
std::optional<int> HexField(std::string_view line, std::size_t at, std::size_t width)
{
    int value = 0;
    for (char c : line.substr(at, width)) {
        if (c >= '0' && c <= '9')
            value = value * 16 + (c - '0');
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + (c - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

std::optional<int> DecimalField(std::string_view stamp, std::size_t at, std::size_t width)
{
    int value = 0;
    for (char c : stamp.substr(at, width)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsSeparator(char c)
{
    return (c < '0' || c > '9') && c != ',';
}

// "mm/dd/yyyy/hh:nn:ss"
std::optional<LocalTime> ParseStamp(std::string_view stamp)
{
    for (std::size_t at : {2, 5, 10, 13, 16})
        if (!IsSeparator(stamp[at]))
            return std::nullopt;
    const auto month = DecimalField(stamp, 0, 2), day = DecimalField(stamp, 3, 2), year = DecimalField(stamp, 6, 4);
    const auto hour = DecimalField(stamp, 11, 2), minute = DecimalField(stamp, 14, 2),
               second = DecimalField(stamp, 17, 2);
    if (!month || !day || !year || !hour || !minute || !second)
        return std::nullopt;
    // Only month and day need a lower bound: DecimalField takes no sign, so no part can be
    // negative.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

}  // namespace

std::optional<HistoryRecord> ParseHistoryLine(std::string_view line)
{
    if (line.size() < TextAt)
        return std::nullopt;
    for (std::size_t comma : {CodeAt - 1, CountAt - 1, StampAt - 1, TextAt - 1})
        if (line[comma] != ',')
            return std::nullopt;
    const auto type = HexField(line, TypeAt, 4), code = HexField(line, CodeAt, 2),
               count = HexField(line, CountAt, 3);
    const auto stamp = ParseStamp(line.substr(StampAt, StampWidth));
    if (!type || !code || !count || !stamp)
        return std::nullopt;
    return HistoryRecord{*type, *code, *count, *stamp, line.substr(TextAt)};
}

std::string IsoStamp(const LocalTime& t)
{
    std::string out;
    out.reserve(StampWidth);
    AppendIsoStamp(out, t);
    return out;
}
