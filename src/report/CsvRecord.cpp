/*
 * Turns the first nine bytes of a report into one line of text. Each of the seven values goes from
 * byte to a count of ten-thousandths in ScaledCount() and from there to text in OneDecimal().
 * CsvRecord() does this for each report, while CsvRecordMaker looks the same texts up in a table
 * built beforehand; both share AssembleRecord(), so their layout cannot drift apart.
 */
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
    // A scale of 1000000 and byte 128 give 50.19607..., so the count is 501961, which OneDecimal()
    // shows as 50.2.
    long double value = FixedValue(scale) / 255.0L;
    value *= byte;
    value += FixedValue(offset);
    return static_cast<Int128>(std::nearbyintl(value * TenThousandths));
}

std::string Decimal(UInt128 value)
{
    std::string digits;
    // Runs at least once, so that zero gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::string OneDecimal(Int128 count, char decimalSeparator)
{
    const bool negative = count < 0;
    // Converted to unsigned before the negation, which is then defined even for the lowest Int128.
    const UInt128 magnitude = negative ? -static_cast<UInt128>(count) : count;
    // Adding half a tenth rounds halves away from zero: -500 becomes "-0.1", while -499 becomes 0
    // tenths and loses its sign.
    const UInt128 tenths = (magnitude + TenthInTenThousandths / 2) / TenthInTenThousandths;
    std::string text = negative && tenths != 0 ? "-" : "";
    text += Decimal(tenths / 10);
    text += decimalSeparator;
    text += static_cast<char>('0' + static_cast<int>(tenths % 10));
    return text;
}

// Value `channel` (counted from 0) for `byte`.
std::string ChannelText(const CsvScales& scales, std::size_t channel, unsigned char byte, char decimalSeparator)
{
    // Channels count from 0, so 4 and 5 are the fifth and sixth values, the two with an offset.
    const std::int64_t offset = channel == 4 ? scales.Offset5 : channel == 5 ? scales.Offset6 : 0;
    return OneDecimal(ScaledCount(byte, scales.Scale[channel], offset), decimalSeparator);
}

// The record from the texts that `channelText(channel, byte)` gives.
template <typename ChannelTexts>
std::string AssembleRecord(std::string_view report, const ChannelTexts& channelText)
{
    // Checked before any byte is read; bytes after the ninth are ignored.
    if (report.size() < CsvByteCount)
        throw std::invalid_argument("report of " + std::to_string(report.size()) + " bytes, at least 9 needed");
    std::string record;
    for (std::size_t k = 0; k < CsvChannelCount; ++k) {
        record += channelText(k, static_cast<unsigned char>(report[k]));
        record += ',';
    }
    AppendHex(record, static_cast<unsigned char>(report[7]), 2);
    record += ',';
    AppendHex(record, static_cast<unsigned char>(report[8]), 2);
    return record;
}

}  // namespace

std::string CsvRecord(std::string_view report, const CsvScales& scales, char decimalSeparator)
{
    return AssembleRecord(report, [&](std::size_t channel, unsigned char byte) {
        return ChannelText(scales, channel, byte, decimalSeparator);
    });
}

CsvRecordMaker::CsvRecordMaker(const CsvScales& scales, char decimalSeparator)
    : scales_(scales), decimalSeparator_(decimalSeparator)
{
    workOutTexts();
}

void CsvRecordMaker::setScales(const CsvScales& scales)
{
    if (scales == scales_)
        return;
    scales_ = scales;
    workOutTexts();
}

void CsvRecordMaker::workOutTexts()
{
    texts_.clear();
    std::size_t index = 0;
    for (std::size_t channel = 0; channel < CsvChannelCount; ++channel) {
        for (std::size_t byte = 0; byte < ByteValues; ++byte) {
            // Texts differ in length, so each one's start is noted; it ends where the next begins.
            starts_[index++] = static_cast<std::uint32_t>(texts_.size());
            texts_ += ChannelText(scales_, channel, static_cast<unsigned char>(byte), decimalSeparator_);
        }
    }
    // One more entry closes the last text, so that text() can read index + 1 for it too.
    starts_[index] = static_cast<std::uint32_t>(texts_.size());
}

std::string CsvRecordMaker::operator()(std::string_view report) const
{
    return AssembleRecord(report, [this](std::size_t channel, unsigned char byte) { return text(channel, byte); });
}

// The view points into texts_ and is valid only until workOutTexts() runs again.
std::string_view CsvRecordMaker::text(std::size_t channel, unsigned char byte) const
{
    // Channel 2 with byte 10 is entry 2 * 256 + 10 = 522, the order in which workOutTexts() fills
    // the table.
    const std::size_t index = channel * ByteValues + byte;
    return std::string_view(texts_).substr(starts_[index], starts_[index + 1] - starts_[index]);
}
