/*
 * Chooses the output for a record from its type, its code and the shape of its text, and supplies
 * the file name part and the CSV wording of each kind. The type comes first: only system records
 * are tested for dump lines, and only received ones for the two CSV shapes. Text that passes a CSV
 * check is copied into its row as it stands, so loosening a check also changes what a row can
 * hold.
 */
#include "split/SplitKind.h"

#include "report/DumpFormat.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int Received = lrReceived, System = lrSystem, Remark = lrRemark;
constexpr int CsvDataCode = 0, RawByteCode = 2;
constexpr std::size_t DumpColumns = 16;
// Compared as a whole: one trailing blank is enough for a line not to be the header.
constexpr std::string_view DumpHeader = "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F";

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives at least one field: empty text yields one empty field, and "1,,2" yields three. The fields
// are views into the text.
std::vector<std::string_view> Fields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // At the last field comma is npos; npos - start is still longer than the rest, and substr
        // stops at the end.
        fields.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

bool IsDumpTitle(std::string_view text)
{
    for (unsigned kind = 0; kind <= 5; ++kind)  // 5 stands for every unknown kind
        if (text == DumpTitle(kind))
            return true;
    return false;
}

// "0010: 30 30 46 78 0A         ": an address of four or more hex digits,
// then sixteen columns of a blank and two hex digits or of three blanks.
bool IsDumpRow(std::string_view text)
{
    const std::size_t colon = text.find(':');
    const std::size_t columnsWidth = 3 * DumpColumns;
    // With a four-digit address the row has 4 + 1 + 48 = 53 characters. The exact size also
    // ensures that each column cut out below has its three characters.
    if (colon == std::string_view::npos || colon < 4 || text.size() != colon + 1 + columnsWidth)
        return false;
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), IsUpperHex))
        return false;
    for (std::size_t at = colon + 1; at < text.size(); at += 3) {
        const std::string_view column = text.substr(at, 3);
        const bool byte = column[0] == ' ' && IsUpperHex(column[1]) && IsUpperHex(column[2]);
        if (!byte && column != "   ")
            return false;
    }
    return true;
}

// "-12.3": a value with exactly one decimal, as the CSV record writes it.
bool IsOneDecimal(std::string_view field)
{
    if (!field.empty() && field.front() == '-')
        field.remove_prefix(1);
    const std::size_t point = field.find('.');
    // For "-12.3" the sign is gone, the point is at 2 and the size is 4, so 2 + 2 fits. "-.3"
    // fails for lack of a digit before the point, and "1.23" because 1 + 2 is not 4.
    return point != std::string_view::npos && point > 0 && point + 2 == field.size()
           && std::all_of(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(point), IsDigit)
           && IsDigit(field.back());
}

bool IsCsvDataText(std::string_view text)
{
    const std::vector<std::string_view> fields = Fields(text);
    if (fields.size() != 9)
        return false;
    const auto isStatus = [](std::string_view f) { return f.size() == 2 && IsUpperHex(f[0]) && IsUpperHex(f[1]); };
    return std::all_of(fields.begin(), fields.begin() + 7, IsOneDecimal) && isStatus(fields[7]) && isStatus(fields[8]);
}

bool IsRawByteText(std::string_view text)
{
    const std::vector<std::string_view> fields = Fields(text);
    const auto isByte = [](std::string_view f) {
        // The order matters: std::stoi throws on empty text and on numbers too large for an int,
        // and the tests before it leave at most 999 to convert.
        return !f.empty() && f.size() <= 3 && std::all_of(f.begin(), f.end(), IsDigit) && std::stoi(std::string(f)) <= 255;
    };
    return fields.size() == 9 && std::all_of(fields.begin(), fields.end(), isByte);
}

SplitKind ReceivedKind(const HistoryRecord& record)
{
    // Has to come before the code is looked at, or a record with continuation lines could end up
    // as a CSV row or as broken.
    if (record.continuationCount > 0)
        return SplitKind::Events;
    if (record.code == CsvDataCode)
        return IsCsvDataText(record.text) ? SplitKind::Data : SplitKind::Broken;
    if (record.code == RawByteCode)
        return IsRawByteText(record.text) ? SplitKind::Raw : SplitKind::Broken;
    return SplitKind::Events;
}

}  // namespace

bool IsDumpText(std::string_view text)
{
    return text == DumpHeader || IsDumpTitle(text) || IsDumpRow(text);
}

SplitKind KindOf(const HistoryRecord& record)
{
    switch (record.type) {
    case Received: return ReceivedKind(record);
    case Remark: return SplitKind::Remarks;
    case System: return IsDumpText(record.text) ? SplitKind::Dumps : SplitKind::Events;
    default: return SplitKind::Events;
    }
}

std::string_view KindName(SplitKind kind)
{
    switch (kind) {
    case SplitKind::Events: return "events";
    case SplitKind::Remarks: return "remarks";
    case SplitKind::Data: return "data";
    case SplitKind::Raw: return "raw";
    case SplitKind::Dumps: return "dumps";
    case SplitKind::Broken: return "broken";
    }
    // Reached only with a value outside the enumeration. With no default label above, a compiler
    // can warn when a new kind is left out.
    return {};
}

bool IsCsvKind(SplitKind kind)
{
    return kind == SplitKind::Data || kind == SplitKind::Raw;
}

// Every kind but Data gets the raw byte header, so callers ask IsCsvKind first.
std::string_view CsvHeader(SplitKind kind)
{
    if (kind == SplitKind::Data)
        return "Date time,Value 1,Value 2,Value 3,Value 4,Value 5,Value 6,Value 7,Status 1 (hex),Status 2 (hex)";
    return "Date time,Byte 1,Byte 2,Byte 3,Byte 4,Byte 5,Byte 6,Byte 7,Byte 8,Byte 9";
}

std::string CsvRow(const HistoryRecord& record)
{
    // The fields were checked to hold digits, points, signs and hex digits
    // only, so none needs quoting.
    return IsoStamp(record.stamp) + ',' + std::string(record.text);
}
