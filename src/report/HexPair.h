#pragma once

#include <cstdint>
#include <string_view>

// Two characters, high nibble first, to a byte. Codes 0x30-0x3F give their low
// four bits, 0x40-0x4F their low four bits plus 9, any other code 0; a string
// that is not two bytes long gives 0.
//
// A first character "G".."O" has the value 16..24, so its shifted value does
// not fit in a byte: the result keeps the low eight bits ("G0" gives 0x00,
// "O0" gives 0x80), which lets the decoding of such a report complete.
std::uint8_t HexPairToByte(std::string_view pair);
