#include "report/ReportDecoding.h"

#include "report/HexPair.h"
#include "report/HexText.h"
#include "report/ReportLamps.h"

#include <stdexcept>

namespace {

constexpr std::size_t DecodedLength = 27;
constexpr std::size_t RawByteCount = 9;
constexpr std::string_view DegreeCelsius = "\x81\x8E";

void RequireLength(std::string_view report, std::size_t length)
{
    if (report.size() < length)
        throw std::invalid_argument("report of " + std::to_string(report.size()) + " bytes, at least "
                                    + std::to_string(length) + " needed");
}

// A caption: report bytes from `first` (counted from 1), `integerBytes` of
// them, then a point and the next byte when the field has a tenth, then the
// unit. One routine for all seven, so a report runs through little code.
struct CaptionLayout {
    std::size_t first;
    std::size_t integerBytes;
    bool tenth;
    std::string_view unit;
};

constexpr CaptionLayout DcCurrent{4, 2, true, "A"};
constexpr CaptionLayout DcVoltage{1, 3, false, "V"};
constexpr CaptionLayout HfCurrent{7, 2, true, "A"};
constexpr CaptionLayout Frequency{14, 3, true, "kHz"};
constexpr CaptionLayout Temperature1{18, 3, false, DegreeCelsius};
constexpr CaptionLayout Temperature2{21, 3, false, DegreeCelsius};
constexpr CaptionLayout OutputSetting{10, 3, true, "%"};

std::string Caption(std::string_view report, const CaptionLayout& layout)
{
    std::string text(report.substr(layout.first - 1, layout.integerBytes));
    if (layout.tenth) {
        text += '.';
        text += report[layout.first - 1 + layout.integerBytes];
    }
    text += layout.unit;
    return text;
}

// The pair is sent low nibble first and handed over high nibble first.
std::uint8_t StatusByte(std::string_view report, std::size_t lowNibblePosition)
{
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
    RequireLength(report, DecodedLength);
    const std::uint8_t status1 = StatusByte(report, 24);
    const std::uint8_t status2 = StatusByte(report, 26);
    // Built in place: the captions are not moved into a decoded report.
    return {.LIDC = Caption(report, DcCurrent),
            .LEDC = Caption(report, DcVoltage),
            .LIHF = Caption(report, HfCurrent),
            .LFRQ = Caption(report, Frequency),
            .LTH1 = Caption(report, Temperature1),
            .LTH2 = Caption(report, Temperature2),
            .LPOW = Caption(report, OutputSetting),
            .Status1 = status1,
            .Status2 = status2,
            .StatusText = StatusText(status1, status2),
            .LampOn = LampsOf(status1, status2)};
}

std::string RawByteRecord(std::string_view report)
{
    RequireLength(report, RawByteCount);
    std::string record;
    record.reserve(4 * RawByteCount);
    for (std::size_t i = 0; i < RawByteCount; ++i) {
        if (i > 0)
            record += ',';
        AppendDecimal(record, static_cast<unsigned char>(report[i]), 1);
    }
    return record;
}
