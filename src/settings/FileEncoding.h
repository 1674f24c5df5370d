#pragma once
// A settings file is UTF-8, unless the Windows program wrote it: then it is
// code page 932 (Windows-31J). The file is parsed as UTF-8 either way and
// written back in the encoding it was read in.
#include <string>
#include <string_view>

enum class FileEncoding { Utf8, CodePage932 };

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
// The first line that keeps a code page 932 file one once nothing else in it
// tells (editors that read such marks take it so too).
inline constexpr std::string_view CodePage932Mark = "; -*- coding: cp932 -*-";

// UTF-8 when the bytes begin with a byte-order mark; code page 932 when their
// first line is CodePage932Mark; otherwise UTF-8 when they are valid UTF-8,
// code page 932 when not.
FileEncoding EncodingOf(std::string_view bytes);

std::string DecodeToUtf8(std::string_view bytes, FileEncoding encoding);
std::string EncodeFromUtf8(std::string_view text, FileEncoding encoding);
