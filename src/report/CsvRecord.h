#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Fixed-point parameters, counts of ten-thousandths (100.0 is 1000000).
struct CsvScales {
    std::array<std::int64_t, 7> Scale{};    // CsvScale1..CsvScale7: value k for a byte of 255
    std::int64_t Offset5 = 0, Offset6 = 0;  // CsvOffset5, CsvOffset6
};

// Seven scaled values from bytes 1..7 with one decimal, then bytes 8 and 9 in
// hexadecimal, joined by ",". Value k is b * (S / 255) (+ offset) in 80-bit
// long double, rounded to a ten-thousandth (halves to even), then shown to
// one decimal with halves away from zero. A value that shows as zero carries
// no sign ("0.0", never "-0.0"). The sum of a scale and an offset beyond the
// 64-bit fixed-point range still shows its value instead of overflowing.
// Throws std::invalid_argument for fewer than 9 bytes.
std::string CsvRecord(std::string_view report, const CsvScales& scales, char decimalSeparator = '.');
