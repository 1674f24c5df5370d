/*
 * Decides from the raw bytes whether a settings text is UTF-8 or code page 932, and converts it to
 * and from UTF-8 according to that decision.
 */
#include "settings/FileEncoding.h"

#include "history/TextCodec.h"

#include <QStringDecoder>

namespace {

QByteArrayView View(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

FileEncoding EncodingOf(std::string_view bytes)
{
    if (bytes.starts_with(Utf8ByteOrderMark))
        return FileEncoding::Utf8;
    auto firstLine = bytes.substr(0, bytes.find('\n'));
    // Lets the mark be recognised in a file with CRLF line ends as well.
    if (firstLine.ends_with('\r'))
        firstLine.remove_suffix(1);
    if (firstLine == CodePage932Mark)
        return FileEncoding::CodePage932;
    // Stateless, so that a sequence cut off at the end counts as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoded only for the error flag. A text ending in E3 81, a three-byte sequence without its
    // last byte, is thus taken as code page 932.
    [[maybe_unused]] const QString decoded = utf8.decode(View(bytes));
    return utf8.hasError() ? FileEncoding::CodePage932 : FileEncoding::Utf8;
}

std::string DecodeToUtf8(std::string_view bytes, FileEncoding encoding)
{
    // UTF-8 passes through byte for byte, so a byte-order mark stays in the result.
    if (encoding == FileEncoding::Utf8)
        return std::string(bytes);
    return FromAnsi(bytes).toStdString();
}

std::string EncodeFromUtf8(std::string_view text, FileEncoding encoding)
{
    if (encoding == FileEncoding::Utf8)
        return std::string(text);
    return ToAnsi(QString::fromUtf8(View(text)));
}
