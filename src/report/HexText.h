#pragma once
// Fixed-width number fields of history records, written without printf: every
// report makes several of them, and the formatted output machinery cost more
// than the rest of the record.
#include <cstdint>
#include <string>

// Upper-case hexadecimal, zero-padded to at least `width` digits ("%0*X").
inline void AppendHex(std::string& out, std::uint64_t value, int width)
{
    char digits[16];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int pad = count; pad < width; ++pad)
        out += '0';
    while (count > 0)
        out += digits[--count];
}

// Decimal, zero-padded to at least `width` characters, sign included ("%0*d").
inline void AppendDecimal(std::string& out, int value, int width)
{
    std::uint64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    if (value < 0) {
        out += '-';
        --width;
    }
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (int pad = count; pad < width; ++pad)
        out += '0';
    while (count > 0)
        out += digits[--count];
}
