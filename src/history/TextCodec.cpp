#include "history/TextCodec.h"

#include "history/AnsiText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>

namespace {
constexpr const char* AnsiCodePage = "windows-31j";

// IBM's table for code page 932, which Qt's converter may follow, trades the
// control codes 0x1A, 0x1C and 0x7F round (0x1A reads U+001C, 0x1C U+007F,
// 0x7F U+001A); ASCII text, which needs no converter, keeps them. So that each
// reads as itself wherever it stands, the converter is asked once what it
// makes of them, and its trade is undone on the bytes. None of the three is
// ever part of a double-byte character, so the bytes can be swapped alone.
constexpr std::array<char, 3> TradedControls = {'\x1A', '\x1C', '\x7F'};

class ByteSwap {
public:
    void set(char from, char to) { to_[Index(from)] = to; }
    void apply(std::string& bytes) const
    {
        for (char& c : bytes) {
            if (static_cast<unsigned char>(c) < to_.size())
                c = to_[Index(c)];
        }
    }

private:
    static std::size_t Index(char c) { return static_cast<unsigned char>(c); }
    std::array<char, 128> to_ = [] {
        std::array<char, 128> identity{};
        for (std::size_t i = 0; i < identity.size(); ++i)
            identity[i] = static_cast<char>(i);
        return identity;
    }();
};

bool IsTradedControl(char32_t c)
{
    return c < 0x80 && std::ranges::find(TradedControls, static_cast<char>(c)) != TradedControls.end();
}

// The byte to give the converter for each control code it would misread.
const ByteSwap& BeforeDecoding()
{
    static const ByteSwap swap = [] {
        ByteSwap s;
        QStringDecoder decoder(AnsiCodePage);
        for (const char byte : TradedControls) {
            const QString read = decoder.decode(QByteArrayView(&byte, 1));
            if (read.size() == 1 && IsTradedControl(read[0].unicode()))
                s.set(static_cast<char>(read[0].unicode()), byte);
        }
        return s;
    }();
    return swap;
}

// The control code meant by each byte the converter wrote for one.
const ByteSwap& AfterEncoding()
{
    static const ByteSwap swap = [] {
        ByteSwap s;
        QStringEncoder encoder(AnsiCodePage);
        for (const char code : TradedControls) {
            const QByteArray written = encoder.encode(QString(QChar(static_cast<char16_t>(code))));
            if (written.size() == 1 && IsTradedControl(static_cast<unsigned char>(written[0])))
                s.set(written[0], code);
        }
        return s;
    }();
    return swap;
}

// A lead byte that ends the text has no trail byte: the converter would keep
// it back for a next part that never comes. Whatever follows a lead byte is
// its pair, or a byte the converter takes up again on its own.
bool EndsInLoneLeadByte(std::string_view bytes)
{
    std::size_t i = 0;
    while (i + 1 < bytes.size())
        i += IsAnsiLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    return i + 1 == bytes.size() && IsAnsiLeadByte(static_cast<unsigned char>(bytes[i]));
}

} // namespace

std::string ToAnsi(const QString& text)
{
    // One converter per thread, reset for each whole text: making one costs
    // more than the conversion of a record.
    thread_local QStringEncoder encoder(AnsiCodePage);
    encoder.resetState();
    const QByteArray bytes = encoder.encode(text);
    std::string ansi(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    AfterEncoding().apply(ansi);
    return ansi;
}

QString FromAnsi(std::string_view bytes)
{
    // Most records are plain ASCII, which needs no converter.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string given(bytes);
    BeforeDecoding().apply(given);
    thread_local QStringDecoder decoder(AnsiCodePage);
    decoder.resetState();
    QString text = decoder.decode(QByteArrayView(given.data(), static_cast<qsizetype>(given.size())));
    // It reads as the substitute the converter gives a lead byte without its
    // trail anywhere else, so a text reads the same however it ends.
    if (EndsInLoneLeadByte(bytes))
        text += QChar(LoneLeadByteSubstitute);
    return text;
}
