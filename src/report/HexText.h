#pragma once
// Fixed-width number fields of history records, written without printf: every
// report makes several of them, and the formatted output machinery cost more
// than the rest of the record.
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char HexDigits[] = "0123456789ABCDEF";

namespace hex_text_detail {

// Appends the digits that end at `end`, led by zeros up to `width` (zeros go
// into the buffer while it has room, so a field is one append).
inline void AppendPadded(std::string& out, char* buffer, char* first, char* end, std::ptrdiff_t width)
{
    std::ptrdiff_t padding = width - (end - first);
    for (; padding > 0 && first > buffer; --padding)
        *--first = '0';
    if (padding > 0)
        out.append(static_cast<std::size_t>(padding), '0');
    out.append(first, end);
}

} // namespace hex_text_detail

// Upper-case hexadecimal, zero-padded to at least `width` digits ("%0*X").
inline void AppendHex(std::string& out, std::uint64_t value, int width)
{
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    do {
        *--first = HexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    hex_text_detail::AppendPadded(out, buffer, first, end, width);
}

// Decimal, zero-padded to at least `width` characters, sign included ("%0*d").
inline void AppendDecimal(std::string& out, int value, int width)
{
    std::uint64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        out += '-';
        --width;
    }
    hex_text_detail::AppendPadded(out, buffer, first, end, width);
}
