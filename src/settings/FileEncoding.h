#pragma once
// A settings file is UTF-8, unless the Windows program wrote it: then it is
// code page 932 (Windows-31J). The file is parsed as UTF-8 either way and
// written back in the encoding it was read in.
#include <string>
#include <string_view>

enum class FileEncoding { Utf8, CodePage932 };

// UTF-8 when the bytes are valid UTF-8, code page 932 otherwise.
FileEncoding EncodingOf(std::string_view bytes);

std::string DecodeToUtf8(std::string_view bytes, FileEncoding encoding);
std::string EncodeFromUtf8(std::string_view text, FileEncoding encoding);
