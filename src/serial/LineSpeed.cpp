#include "serial/LineSpeed.h"

// Only the kernel's own definitions here: <termios.h> would redefine them.
#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace LineSpeed {

bool set(int fd, std::uint32_t speed)
{
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag = (settings.c_cflag & ~CBAUD) | BOTHER;
    settings.c_cflag &= ~(CBAUD << IBSHIFT); // input speed follows the output speed
    settings.c_ispeed = speed;
    settings.c_ospeed = speed;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

std::optional<std::uint32_t> of(int fd)
{
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return std::nullopt;
    return settings.c_ospeed;
}

} // namespace LineSpeed
