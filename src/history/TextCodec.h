#pragma once
// The history file and the report texts are code page 932 (Windows-31J)
// bytes; the window holds texts as Unicode. These two convert between them
// with Qt's converter.
#include <QString>
#include <string>
#include <string_view>

// What a byte that is no character reads as (SUB), a lead byte at the end of
// the text included.
inline constexpr char16_t LoneLeadByteSubstitute = 0x1A;

std::string ToAnsi(const QString& text);
QString FromAnsi(std::string_view bytes);
