#pragma once
// The history file and the report texts are code page 932 (Windows-31J)
// bytes; the window holds texts as Unicode. These two convert between them
// with Qt's converter.
#include <QString>
#include <string>
#include <string_view>

std::string ToAnsi(const QString& text);
QString FromAnsi(std::string_view bytes);
