#include "report/ReportDecoding.h"

#include "report/HexPair.h"
#include "report/HexText.h"
#include "report/ReportLamps.h"

#include <stdexcept>

namespace {

constexpr std::size_t DecodedLength = 27;
constexpr std::size_t RawByteCount = 9;
constexpr const char* DegreeCelsius = "\x81\x8E";

void RequireLength(std::string_view report, std::size_t length)
{
    if (report.size() < length)
        throw std::invalid_argument("report of " + std::to_string(report.size()) + " bytes, at least "
                                    + std::to_string(length) + " needed");
}

// Bytes first..last of the report, counted from 1.
std::string Bytes(std::string_view report, std::size_t first, std::size_t last)
{
    return std::string(report.substr(first - 1, last - first + 1));
}

// The pair is sent low nibble first and handed over high nibble first.
std::uint8_t StatusByte(std::string_view report, std::size_t lowNibblePosition)
{
    const std::string pair = Bytes(report, lowNibblePosition + 1, lowNibblePosition + 1)
                             + Bytes(report, lowNibblePosition, lowNibblePosition);
    return HexPairToByte(pair);
}

std::string Hex2(std::uint8_t value)
{
    std::string text;
    AppendHex(text, value, 2);
    return text;
}

}  // namespace

DecodedReport DecodeReportFields(std::string_view report)
{
    RequireLength(report, DecodedLength);
    DecodedReport decoded;
    decoded.Status1 = StatusByte(report, 24);
    decoded.Status2 = StatusByte(report, 26);
    decoded.StatusText = "Staus:" + Hex2(decoded.Status1) + "," + Hex2(decoded.Status2);
    decoded.LampOn = LampsOf(decoded.Status1, decoded.Status2);
    decoded.LIDC = Bytes(report, 4, 5) + "." + Bytes(report, 6, 6) + "A";
    decoded.LEDC = Bytes(report, 1, 3) + "V";
    decoded.LIHF = Bytes(report, 7, 8) + "." + Bytes(report, 9, 9) + "A";
    decoded.LFRQ = Bytes(report, 14, 16) + "." + Bytes(report, 17, 17) + "kHz";
    decoded.LTH1 = Bytes(report, 18, 20) + DegreeCelsius;
    decoded.LTH2 = Bytes(report, 21, 23) + DegreeCelsius;
    decoded.LPOW = Bytes(report, 10, 12) + "." + Bytes(report, 13, 13) + "%";
    return decoded;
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
