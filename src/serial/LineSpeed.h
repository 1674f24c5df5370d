#pragma once
// The line speed through the kernel's arbitrary-speed interface (termios2 with
// BOTHER), for the speeds that have no standard constant; it reads back any
// speed, however it was set. Kept apart because the kernel's termios headers
// clash with <termios.h>.
#include <cstdint>
#include <optional>

namespace LineSpeed {

// Sets both directions to `speed`; false when the device refuses.
bool set(int fd, std::uint32_t speed);

// The output speed the device holds, or nothing when it cannot be read.
std::optional<std::uint32_t> of(int fd);

} // namespace LineSpeed
