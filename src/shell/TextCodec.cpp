#include "shell/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* AnsiCodePage = "windows-31j";
}

std::string ToAnsi(const QString& text)
{
    // Converters are stateless between whole texts; one per call keeps this
    // safe from any thread.
    QStringEncoder encoder(AnsiCodePage);
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromAnsi(std::string_view bytes)
{
    QStringDecoder decoder(AnsiCodePage);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
