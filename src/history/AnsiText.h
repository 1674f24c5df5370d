#pragma once

#include <cstddef>
#include <string_view>

// Code page 932 texts, counted in bytes.

bool IsAnsiLeadByte(unsigned char c);

// Length of the longest prefix of at most maxBytes bytes that does not end in
// half a double-byte character. A lead byte at the very end of the text, with
// no trail byte, counts as a character of its own.
std::size_t AnsiCutLength(std::string_view text, std::size_t maxBytes);

