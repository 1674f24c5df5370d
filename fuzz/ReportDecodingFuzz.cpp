// A received report through everything that is made of it: the monitor
// page's fields, the raw byte record, the CSV record and the dump. Input:
// dump kind (1 byte), dump length (2), scales 1..7, offsets 5 and 6 (8 bytes
// each, ten-thousandths), then the report bytes.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "report/CsvRecord.h"
#include "report/DumpFormat.h"
#include "report/ReportDecoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Starts with one field and adds one per separator, so empty fields are kept: "a,,b" gives three
// and an empty text gives one. A missing or extra separator therefore shows in the field count.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string Printed(const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The cast matters where char is signed: byte 0xFF would otherwise reach the callers as -1 instead
// of 255. The index must lie inside the report; nothing is checked here.
unsigned char ByteAt(std::string_view report, std::size_t index)
{
    return static_cast<unsigned char>(report[index]);
}

// Only std::invalid_argument counts as a refusal. Any other exception passes through and ends the
// run, so a decoder that fails in another way is still caught.
template <typename Make>
bool Refuses(Make make)
{
    try {
        make();
    } catch (const std::invalid_argument&) {
        return true;
    }
    return false;
}

// A status character: '0'..'?' give 0..15, '@'..'O' give 9..24, others 0.
// The high value is shifted and ORed with the low one, and the pair keeps
// eight bits (so "0G" is 0x10).
unsigned NibbleOf(unsigned char c)
{
    if (c >= 0x30 && c <= 0x3F)
        return c & 0x0F;
    if (c >= 0x40 && c <= 0x4F)
        return (c & 0x0F) + 9;
    return 0;
}

// Sent low nibble first, from the given 0-based position.
unsigned StatusOf(std::string_view report, std::size_t lowIndex)
{
    // In sending order, "5A" has low 5 and high 10, giving 0xA5. "G0" has low 16 and high 0,
    // giving 0x10, while "0G" shifts 16 up to 0x100, which the mask cuts to 0.
    return ((NibbleOf(ByteAt(report, lowIndex + 1)) << 4) | NibbleOf(ByteAt(report, lowIndex))) & 0xFF;
}

// Needs at least 27 bytes, as the second status pair ends at index 26. The text fields are
// compared as raw characters, digits or not: "123" at index 3 must become "12.3A", and "x?z" must
// become "x?.zA".
void CheckDecodedFields(std::string_view report)
{
    const DecodedReport decoded = DecodeReportFields(report);
    const std::string celsius = "\x81\x8E";
    FUZZ_CHECK(decoded.LEDC == std::string(report.substr(0, 3)) + "V");
    FUZZ_CHECK(decoded.LIDC == std::string(report.substr(3, 2)) + "." + report[5] + "A");
    FUZZ_CHECK(decoded.LIHF == std::string(report.substr(6, 2)) + "." + report[8] + "A");
    FUZZ_CHECK(decoded.LPOW == std::string(report.substr(9, 3)) + "." + report[12] + "%");
    FUZZ_CHECK(decoded.LFRQ == std::string(report.substr(13, 3)) + "." + report[16] + "kHz");
    FUZZ_CHECK(decoded.LTH1 == std::string(report.substr(17, 3)) + celsius);
    FUZZ_CHECK(decoded.LTH2 == std::string(report.substr(20, 3)) + celsius);

    FUZZ_CHECK(decoded.Status1 == StatusOf(report, 23));
    FUZZ_CHECK(decoded.Status2 == StatusOf(report, 25));
    // The spelling "Staus:" is part of the expected output and is compared byte for byte.
    FUZZ_CHECK(decoded.StatusText == "Staus:" + Printed("%02X", decoded.Status1) + "," + Printed("%02X", decoded.Status2));
    for (unsigned bit = 0; bit < 8; ++bit) {
        const bool set1 = (decoded.Status1 >> bit) & 1U;
        // The second lamp of the first row is the alarm: lit by a set bit.
        FUZZ_CHECK(decoded.LampOn[bit] == (bit == 1 ? set1 : !set1));
        // The second row has no exception: with Status2 at 0x01 lamp 8 is off and lamps 9 to 15
        // are on.
        FUZZ_CHECK(decoded.LampOn[8 + bit] == !((decoded.Status2 >> bit) & 1U));
    }
}

void CheckRawByteRecord(std::string_view report)
{
    const auto fields = Split(RawByteRecord(report), ',');
    // The count is checked before the loop, which uses the field number as an index into the
    // report; the caller guarantees nine bytes.
    FUZZ_CHECK(fields.size() == 9);
    for (std::size_t i = 0; i < fields.size(); ++i)
        FUZZ_CHECK(fields[i] == std::to_string(ByteAt(report, i)));
}

// "-12.3": optional sign, digits, the point, one digit; never "-0.0".
bool IsOneDecimal(const std::string& field)
{
    const std::size_t digits = field.starts_with('-') ? 1 : 0;
    // For a field shorter than two characters this wraps to a huge value, but the length test
    // below comes first and returns before it is used as an index.
    const std::size_t point = field.size() - 2;
    if (field.size() < digits + 3 || field[point] != '.')
        return false;
    for (std::size_t i = digits; i < field.size(); ++i) {
        if (i != point && (field[i] < '0' || field[i] > '9'))
            return false;
    }
    // Builds the zero of the same length to compare with: "-0.0" and "-00.0" are both refused,
    // "-0.1" passes.
    return !(digits == 1 && field.substr(1) == std::string(field.size() - 3, '0') + ".0");
}

void CheckCsvRecord(std::string_view report, const CsvScales& scales)
{
    // The point is passed as decimal sign so that the comma can only be a separator and the split
    // stays unambiguous.
    const auto fields = Split(CsvRecord(report, scales, '.'), ',');
    FUZZ_CHECK(fields.size() == 9);
    for (std::size_t k = 0; k < 7; ++k) {
        FUZZ_CHECK(IsOneDecimal(fields[k]));
        // Only the fifth and sixth values, k = 4 and 5, carry an offset.
        const std::int64_t offset = k == 4 ? scales.Offset5 : k == 5 ? scales.Offset6 : 0;
        // A scale of 1,000,000 stands for 100.0, so byte 51 gives 51/255 of it, 20.0, and an
        // offset of 5,000 makes that 20.5. Scales come from the input as any 64-bit value, so the
        // product is formed in floating point, where it cannot overflow as an integer would.
        const long double exact = static_cast<long double>(scales.Scale[k]) * ByteAt(report, k) / 255.0L / 10000.0L
                                  + static_cast<long double>(offset) / 10000.0L;
        const long double shown = std::strtold(fields[k].c_str(), nullptr);
        // Shown to a tenth, after rounding to a ten-thousandth.
        FUZZ_CHECK(std::fabs(shown - exact) <= 0.05L + 0.0001L + std::fabs(exact) * 1e-17L);
    }
    FUZZ_CHECK(fields[7] == Printed("%02X", ByteAt(report, 7)));
    FUZZ_CHECK(fields[8] == Printed("%02X", ByteAt(report, 8)));
}

std::string ExpectedTitle(unsigned kind)
{
    // These spellings are the expected output; correcting one here alone would make the check
    // fail. The range test must precede the lookup, since kind can be any byte value.
    const char* const titles[] = {"RealTime Read", "Recived HEADER", "Send HEADER", "Recive DATA", "Send DATA"};
    return kind < 5 ? titles[kind] : "UNKnown";
}

// Four address digits, a colon and sixteen cells of three characters make 53. Cells past the end
// of the data are blanks of the same width, so a short last row stays aligned.
std::string ExpectedRow(std::string_view data, std::size_t address)
{
    std::string row = Printed("%04X", static_cast<unsigned>(address)) + ":";
    for (std::size_t i = address; i < address + 16; ++i)
        row += i < data.size() ? " " + Printed("%02X", ByteAt(data, i)) : "   ";
    return row;
}

void CheckDump(std::string_view data, std::size_t length, unsigned kind)
{
    const std::vector<std::string> lines = DumpLines(data, length, kind);
    const std::string_view shown = data.substr(0, std::min(length, data.size()));
    // Rounds up: 16 bytes take one row, 17 take two, and an empty dump has just the title and the
    // column heading.
    const std::size_t rows = (shown.size() + 15) / 16;
    FUZZ_CHECK(lines.size() == 2 + rows);
    FUZZ_CHECK(lines[0] == ExpectedTitle(kind));
    FUZZ_CHECK(lines[1].size() == 53 && lines[1].starts_with("ADRES +0"));
    for (std::size_t row = 0; row < rows; ++row) {
        FUZZ_CHECK(lines[2 + row].size() == 53);
        FUZZ_CHECK(lines[2 + row] == ExpectedRow(shown, 16 * row));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The order of the takes below is the input format: changing it gives existing corpus files
    // another meaning. The values before the report use 75 bytes, so a shorter input tests an
    // empty report.
    FuzzInput input(data, size);
    const unsigned kind = input.Byte();
    // Drawn independently of the report's size, so the dump is asked for both fewer and more bytes
    // than there are.
    const std::size_t dumpLength = input.Integer<std::uint16_t>();
    CsvScales scales;
    for (auto& scale : scales.Scale)
        scale = input.Integer<std::int64_t>();
    scales.Offset5 = input.Integer<std::int64_t>();
    scales.Offset6 = input.Integer<std::int64_t>();
    const std::string_view report = input.Rest();
    // A received block never exceeds the 16-bit input queue, so dump
    // addresses keep four digits.
    if (report.size() > 0xFFFF)
        return 0;

    if (report.size() < 27)
        FUZZ_CHECK(Refuses([&] { DecodeReportFields(report); }));
    else
        CheckDecodedFields(report);
    // The two limits are separate: a report of 9 to 26 bytes must still give both records although
    // its page fields are refused.
    if (report.size() < 9) {
        FUZZ_CHECK(Refuses([&] { RawByteRecord(report); }));
        FUZZ_CHECK(Refuses([&] { CsvRecord(report, scales, '.'); }));
    } else {
        CheckRawByteRecord(report);
        CheckCsvRecord(report, scales);
    }
    // The dump has no shortest length, so it is checked for every report that gets this far, even
    // an empty one.
    CheckDump(report, dumpLength, kind);
    return 0;
}
