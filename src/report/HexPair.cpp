/*
 * Converts two characters to a byte by code range and mask.
 */
#include "report/HexPair.h"

namespace {

unsigned HexCharValue(unsigned char c)
{
    if (c >= 0x30 && c <= 0x3F)
        return c & 0x0Fu;
    // 'A' is 0x41, so 1 + 9 = 10; lower-case letters lie above this range and give 0.
    if (c >= 0x40 && c <= 0x4F)
        return (c & 0x0Fu) + 9;
    return 0;
}

}  // namespace

std::uint8_t HexPairToByte(std::string_view pair)
{
    if (pair.size() != 2)
        return 0;
    const unsigned high = HexCharValue(static_cast<unsigned char>(pair[0]));
    const unsigned low = HexCharValue(static_cast<unsigned char>(pair[1]));
    return static_cast<std::uint8_t>(((high << 4) | low) & 0xFFu);
}
