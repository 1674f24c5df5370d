#include "report/CsvRecord.h"

#include "report/HexText.h"

#include <cmath>
#include <stdexcept>

namespace {

// 128 bits: a scale plus an offset may leave the 64-bit range.
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

constexpr std::size_t CsvByteCount = 9;
constexpr long double TenThousandths = 10000.0L;
constexpr Int128 TenthInTenThousandths = 1000;

long double FixedValue(std::int64_t count)
{
    return static_cast<long double>(count) / TenThousandths;
}

Int128 ScaledCount(unsigned char byte, std::int64_t scale, std::int64_t offset)
{
    long double value = FixedValue(scale) / 255.0L;
    value *= byte;
    value += FixedValue(offset);
    return static_cast<Int128>(std::nearbyintl(value * TenThousandths));
}

std::string Decimal(UInt128 value)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::string OneDecimal(Int128 count, char decimalSeparator)
{
    const bool negative = count < 0;
    const UInt128 magnitude = negative ? -static_cast<UInt128>(count) : count;
    const UInt128 tenths = (magnitude + TenthInTenThousandths / 2) / TenthInTenThousandths;
    std::string text = negative && tenths != 0 ? "-" : "";
    text += Decimal(tenths / 10);
    text += decimalSeparator;
    text += static_cast<char>('0' + static_cast<int>(tenths % 10));
    return text;
}

std::string Hex2(unsigned char byte)
{
    std::string text;
    AppendHex(text, byte, 2);
    return text;
}

}  // namespace

std::string CsvRecord(std::string_view report, const CsvScales& scales, char decimalSeparator)
{
    if (report.size() < CsvByteCount)
        throw std::invalid_argument("report of " + std::to_string(report.size()) + " bytes, at least 9 needed");
    std::string record;
    for (std::size_t k = 0; k < scales.Scale.size(); ++k) {
        const std::int64_t offset = k == 4 ? scales.Offset5 : k == 5 ? scales.Offset6 : 0;
        record += OneDecimal(ScaledCount(static_cast<unsigned char>(report[k]), scales.Scale[k], offset),
                             decimalSeparator);
        record += ',';
    }
    record += Hex2(static_cast<unsigned char>(report[7]));
    record += ',';
    record += Hex2(static_cast<unsigned char>(report[8]));
    return record;
}
