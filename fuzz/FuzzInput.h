#pragma once
// Takes typed values off the front of a fuzz input. Past its end every value
// is zero and every text empty, so any input, however short, is usable.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size)
    {
    }

    std::uint8_t Byte() { return Integer<std::uint8_t>(); }

    // Little-endian, from sizeof(Int) bytes.
    template <typename Int>
    Int Integer()
    {
        using Unsigned = std::make_unsigned_t<Int>;
        Unsigned value = 0;
        for (std::size_t i = 0; i < sizeof(Int) && !rest_.empty(); ++i) {
            value |= static_cast<Unsigned>(static_cast<Unsigned>(static_cast<unsigned char>(rest_.front())) << (8 * i));
            rest_.remove_prefix(1);
        }
        return static_cast<Int>(value);
    }

    std::string_view Rest()
    {
        const std::string_view all = rest_;
        rest_ = {};
        return all;
    }

private:
    std::string_view rest_;
};
