#include "history/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {
constexpr const char* AnsiCodePage = "windows-31j";
}

std::string ToAnsi(const QString& text)
{
    // One converter per thread, reset for each whole text: making one costs
    // more than the conversion of a record.
    thread_local QStringEncoder encoder(AnsiCodePage);
    encoder.resetState();
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromAnsi(std::string_view bytes)
{
    // Most records are plain ASCII, which needs no converter.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    thread_local QStringDecoder decoder(AnsiCodePage);
    decoder.resetState();
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
