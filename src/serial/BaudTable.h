#pragma once
// The named speeds that a speed selector offers. The last row stands for a
// speed of the user's own choosing. Labels are UTF-8: the program holds its
// texts as Unicode, and the last label is written in half-width katakana.
#include <array>
#include <cstdint>

struct TBaudEntry {
    std::int32_t Speed;
    const char* Label;
};

inline constexpr std::int32_t UserDefinedSpeed = -1;

extern const std::array<TBaudEntry, 14> BaudTable;
