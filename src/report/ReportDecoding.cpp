/*
 * Turns a report into display texts and lamp states. Captions are cut by the shared field table,
 * while two status bytes are rebuilt from character pairs and feed both the status text and the
 * lamps. Each public function checks the length first, because the helpers index the report
 * without checking.
 */
#include "report/ReportDecoding.h"

#include "report/HexPair.h"
#include "report/HexText.h"
#include "report/ReportLamps.h"
#include "report/ReportValues.h"

#include <stdexcept>

namespace {

constexpr std::size_t DecodedLength = 27;
constexpr std::size_t RawByteCount = 9;
constexpr std::string_view DegreeCelsius = "\x81\x8E";  // code page 932

void RequireLength(std::string_view report, std::size_t length)
{
    if (report.size() < length)
        throw std::invalid_argument("report of " + std::to_string(report.size()) + " bytes, at least "
                                    + std::to_string(length) + " needed");
}

// A value's bytes as they stand, with a point before the tenth, then `unit`.
std::string Caption(std::string_view report, ReportValue value, std::string_view unit)
{
    // Positions count from 1, hence the - 1 below. Frequency {14, 3, true} takes offsets 13 to 15
    // and then offset 16 as the tenth, so "0200" becomes "020.0kHz".
    const ReportValueField& field = FieldOf(value);
    std::string text(report.substr(field.first - 1, field.integerBytes));
    if (field.tenth) {
        text += '.';
        text += report[field.first - 1 + field.integerBytes];
    }
    text += unit;
    return text;
}

// The pair is sent low nibble first and handed over high nibble first.
std::uint8_t StatusByte(std::string_view report, std::size_t lowNibblePosition)
{
    // The position counts from 1, so the low nibble is at index position - 1 and the high one
    // right after it. For position 24, '0' at index 23 and 'F' at index 24 give 0xF0.
    const char pair[2] = {report[lowNibblePosition], report[lowNibblePosition - 1]};
    return HexPairToByte(std::string_view(pair, sizeof pair));
}

// "Staus:F0,FF"
std::string StatusText(std::uint8_t status1, std::uint8_t status2)
{
    std::string text = "Staus:";
    AppendHex(text, status1, 2);
    text += ',';
    AppendHex(text, status2, 2);
    return text;
}

}  // namespace

DecodedReport DecodeReportFields(std::string_view report)
{
    // The highest index read below is 26, the high nibble of the second status byte.
    RequireLength(report, DecodedLength);
    const std::uint8_t status1 = StatusByte(report, 24);
    const std::uint8_t status2 = StatusByte(report, 26);
    // Built in place: the captions are not moved into a decoded report.
    return {.LIDC = Caption(report, ReportValue::DcCurrent, "A"),
            .LEDC = Caption(report, ReportValue::DcVoltage, "V"),
            .LIHF = Caption(report, ReportValue::HfCurrent, "A"),
            .LFRQ = Caption(report, ReportValue::Frequency, "kHz"),
            .LTH1 = Caption(report, ReportValue::Temperature1, DegreeCelsius),
            .LTH2 = Caption(report, ReportValue::Temperature2, DegreeCelsius),
            .LPOW = Caption(report, ReportValue::OutputSetting, "%"),
            .Status1 = status1,
            .Status2 = status2,
            .StatusText = StatusText(status1, status2),
            .LampOn = LampsOf(status1, status2)};
}

std::string RawByteRecord(std::string_view report)
{
    RequireLength(report, RawByteCount);
    std::string record;
    // Nine values of up to three digits and eight commas need at most 35 characters.
    record.reserve(4 * RawByteCount);
    for (std::size_t i = 0; i < RawByteCount; ++i) {
        if (i > 0)
            record += ',';
        // The cast keeps bytes from 0x80 up positive: 0xFF is written as 255, not -1.
        AppendDecimal(record, static_cast<unsigned char>(report[i]), 1);
    }
    return record;
}
