// termios2 speeds. Only the kernel's header is included here: it and <termios.h> both
// define struct termios.
#include "platform/exact_speed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace telvora::platform {

bool setExactSpeed(int fd, std::uint32_t baud) {
    termios2 t{};
    if (baud == 0 || ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = baud;
    t.c_ispeed = baud;
    return ioctl(fd, TCSETS2, &t) == 0;
}

std::optional<std::uint32_t> exactSpeed(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return std::nullopt;
    return t.c_ospeed;
}

} // namespace telvora::platform
