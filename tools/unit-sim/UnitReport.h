#pragma once

#include "UnitReading.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The 29-byte report line of the power unit: seven decimal value fields
// without decimal points, two status bytes as hexadecimal pairs sent low
// nibble first, one spare byte and a line feed.
class UnitReport {
public:
    static constexpr std::size_t Length = 29;
    static constexpr char LineFeed = '\n';
    // The spare byte is never examined by the receiver; a carriage return
    // makes the line end in CR LF, and it is never a line feed, so a report
    // with a doubled byte can never end at 29 bytes by accident.
    static constexpr char SpareByte = '\r';

    // Values outside a field's width are clamped to it.
    static std::string build(const UnitReading& reading);
    // Reads back a report as built above: exactly 29 bytes, digits in the
    // value fields, upper-case hexadecimal status pairs, a line feed last.
    static std::optional<UnitReading> parse(std::string_view line);
    // The status byte as its two characters, low nibble first.
    static std::string statusPair(std::uint8_t status);
    // The report as the monitor page would show it, on one line.
    static std::string describe(const UnitReading& reading);
};
