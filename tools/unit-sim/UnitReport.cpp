/*
 * Turns a reading into the fixed 29-byte line, reads such a line back and prints a reading as text
 * for the log. build and parse share no table of fields, so each width and position stands in
 * both, and a change to one must be made in the other. Nothing here keeps state.
 */
#include "UnitReport.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Fills the digits from the right into a field of zeros, so 75 in width 3 becomes "075". Clamping
// comes first, 1200 to 999 and -4 to 0, because one digit too many would shift every later field.
void appendDecimal(std::string& out, int value, int width)
{
    int limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    value = std::clamp(value, 0, limit - 1);
    std::string digits(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    out += digits;
}

// Takes digits alone, with no sign or blank. The fields of parse are at most four digits wide, so
// the value cannot overflow.
std::optional<int> readDecimal(std::string_view field)
{
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> readHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// The low nibble comes first: "4F" reads as 0xF4. The pair must hold two characters.
std::optional<std::uint8_t> readStatusPair(std::string_view pair)
{
    const auto low = readHexDigit(pair[0]);
    const auto high = readHexDigit(pair[1]);
    if (!low || !high)
        return std::nullopt;
    return static_cast<std::uint8_t>(*high << 4 | *low);
}

} // namespace

std::string UnitReport::statusPair(std::uint8_t status)
{
    return {HexDigits[status & 0x0F], HexDigits[status >> 4]};
}

std::string UnitReport::build(const UnitReading& reading)
{
    std::string line;
    line.reserve(Length);
    appendDecimal(line, reading.dcVoltage, 3);
    appendDecimal(line, reading.dcCurrentTenths, 3);
    appendDecimal(line, reading.hfCurrentTenths, 3);
    appendDecimal(line, reading.outputSettingTenths, 4);
    appendDecimal(line, reading.frequencyTenths, 4);
    appendDecimal(line, reading.temperature1, 3);
    appendDecimal(line, reading.temperature2, 3);
    line += statusPair(reading.status1);
    line += statusPair(reading.status2);
    // The value fields take 23 bytes and the status pairs 4, so this byte is at offset 27, which
    // parse does not look at.
    line += SpareByte;
    line += LineFeed;
    return line;
}

std::optional<UnitReading> UnitReport::parse(std::string_view line)
{
    // The length is checked first because all offsets below rely on it.
    if (line.size() != Length || line[Length - 1] != LineFeed)
        return std::nullopt;
    const auto field = [&](std::size_t from, std::size_t width) { return readDecimal(line.substr(from, width)); };
    const auto voltage = field(0, 3), dcCurrent = field(3, 3), hfCurrent = field(6, 3);
    const auto setting = field(9, 4), frequency = field(13, 4);
    const auto temperature1 = field(17, 3), temperature2 = field(20, 3);
    const auto status1 = readStatusPair(line.substr(23, 2));
    const auto status2 = readStatusPair(line.substr(25, 2));
    if (!voltage || !dcCurrent || !hfCurrent || !setting || !frequency || !temperature1 || !temperature2
        || !status1 || !status2)
        return std::nullopt;
    // The order here must follow the order of the members in UnitReading.
    return UnitReading{*voltage, *dcCurrent, *hfCurrent, *setting, *frequency,
                       *temperature1, *temperature2, *status1, *status2};
}

std::string UnitReport::describe(const UnitReading& r)
{
    char text[128];
    std::snprintf(text, sizeof text,
                  "%03dV %02d.%dA %02d.%dA %03d.%d%% %03d.%dkHz %03dC %03dC status %02X,%02X",
                  r.dcVoltage, r.dcCurrentTenths / 10, r.dcCurrentTenths % 10,
                  r.hfCurrentTenths / 10, r.hfCurrentTenths % 10,
                  r.outputSettingTenths / 10, r.outputSettingTenths % 10,
                  r.frequencyTenths / 10, r.frequencyTenths % 10,
                  r.temperature1, r.temperature2, r.status1, r.status2);
    return text;
}
