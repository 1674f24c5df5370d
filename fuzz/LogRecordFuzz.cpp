// The history record line: its fixed fields and the cut of its text, which
// must keep at most 100 bytes and never end in half a double-byte character.
// Input: mode (1 byte: even = the text is code page 932 bytes as given, odd =
// the text is UTF-8, converted to code page 932 as the window does), type,
// code and continuation count (4 bytes each), the stamp (7 bytes), the text.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "history/LogRecord.h"
#include "history/TextCodec.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t LineLimit = 132;    // without CR LF
constexpr std::size_t TextStart = 32;     // "tttt,cc,nnn,mm/dd/yyyy/hh:nn:ss,"
constexpr std::size_t TextLimit = 100;

// A realistic clock reading: the stamp's fields have fixed widths only for
// the years a clock gives.
LocalTime StampOf(FuzzInput& input)
{
    LocalTime t{};
    t.year = input.Integer<std::uint16_t>() % 10000;
    t.month = 1 + input.Byte() % 12;
    t.day = 1 + input.Byte() % 31;
    t.hour = input.Byte() % 24;
    t.minute = input.Byte() % 60;
    t.second = input.Byte() % 60;
    return t;
}

// "%0*X" kept to its field: a wider number keeps its leading digits.
std::string HexField(int value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, static_cast<unsigned>(value));
    return std::string(text).substr(0, static_cast<std::size_t>(width));
}

std::string Stamp(const LocalTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d/%02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Where characters start and end, walking from the front; a lead byte with
// nothing after it is a character of its own.
std::size_t NextCharacterEnd(const std::string& text, std::size_t start)
{
    const bool pair = IsLeadByte(static_cast<unsigned char>(text[start])) && start + 1 < text.size();
    return start + (pair ? 2 : 1);
}

void CheckTextCut(const std::string& text, const std::string& kept)
{
    FUZZ_CHECK(text.starts_with(kept));
    if (text.size() <= TextLimit) {
        FUZZ_CHECK(kept == text);
        return;
    }
    std::size_t end = 0;
    while (end < kept.size())
        end = NextCharacterEnd(text, end);
    FUZZ_CHECK(end == kept.size());  // no half character
    FUZZ_CHECK(kept.size() <= TextLimit);
    FUZZ_CHECK(NextCharacterEnd(text, end) > TextLimit);  // nothing more fitted
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const bool fromUnicode = input.Byte() & 1;
    const int type = input.Integer<std::int32_t>();
    const int code = input.Integer<std::int32_t>();
    const int continuation = input.Integer<std::int32_t>();
    const LocalTime stamp = StampOf(input);
    const std::string_view rest = input.Rest();
    const std::string text = fromUnicode ? ToAnsi(QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size())))
                                         : std::string(rest);

    const std::string line = BuildLogRecordLine(type, code, continuation, stamp, text);
    FUZZ_CHECK(line.size() <= LineLimit);
    FUZZ_CHECK(line.size() >= TextStart);
    FUZZ_CHECK(line.substr(0, TextStart)
               == HexField(type, 4) + "," + HexField(code, 2) + "," + HexField(continuation, 3) + "," + Stamp(stamp) + ",");
    const std::string kept = line.substr(TextStart);
    CheckTextCut(text, kept);
    // Converted text is whole characters: the kept part must read back as
    // the beginning of the whole text, character for character.
    if (fromUnicode)
        FUZZ_CHECK(FromAnsi(text).startsWith(FromAnsi(kept)));
    return 0;
}
