#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The scaled values of a record, from its first seven bytes.
inline constexpr std::size_t CsvChannelCount = 7;

// Fixed-point parameters, counts of ten-thousandths (100.0 is 1000000).
struct CsvScales {
    std::array<std::int64_t, CsvChannelCount> Scale{};    // CsvScale1..CsvScale7: value k for a byte of 255
    std::int64_t Offset5 = 0, Offset6 = 0;  // CsvOffset5, CsvOffset6
    bool operator==(const CsvScales&) const = default;
};

// Seven scaled values from bytes 1..7 with one decimal, then bytes 8 and 9 in
// hexadecimal, joined by ",". Value k is b * (S / 255) (+ offset) in 80-bit
// long double, rounded to a ten-thousandth (halves to even), then shown to
// one decimal with halves away from zero. A value that shows as zero carries
// no sign ("0.0", never "-0.0"). The sum of a scale and an offset beyond the
// 64-bit fixed-point range still shows its value instead of overflowing.
// Throws std::invalid_argument for fewer than 9 bytes.
std::string CsvRecord(std::string_view report, const CsvScales& scales, char decimalSeparator = '.');

// The same records as CsvRecord, with the seven values' texts for every byte
// worked out when the scales are set: a report then costs seven lookups
// instead of seven long double products and 128-bit conversions.
class CsvRecordMaker {
public:
    explicit CsvRecordMaker(const CsvScales& scales = {}, char decimalSeparator = '.');
    // Works the texts out again only when the scales differ.
    void setScales(const CsvScales& scales);
    // Throws std::invalid_argument for fewer than 9 bytes.
    std::string operator()(std::string_view report) const;

private:
    static constexpr std::size_t ByteValues = 256;
    void workOutTexts();
    std::string_view text(std::size_t channel, unsigned char byte) const;

    CsvScales scales_;
    char decimalSeparator_;
    std::string texts_;  // every channel's text for every byte, end to end
    std::array<std::uint32_t, CsvChannelCount * ByteValues + 1> starts_{};
};
