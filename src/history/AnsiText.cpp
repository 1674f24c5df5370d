#include "history/AnsiText.h"

bool IsAnsiLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::size_t AnsiCutLength(std::string_view text, std::size_t maxBytes)
{
    // A text that fits is kept whole: a lead byte at its end stands alone.
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t length = 0;
    while (length < text.size()) {
        const bool pair = IsAnsiLeadByte(static_cast<unsigned char>(text[length])) && length + 1 < text.size();
        const std::size_t next = length + (pair ? 2 : 1);
        if (next > maxBytes)
            break;
        length = next;
    }
    return length;
}

