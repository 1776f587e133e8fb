// Line speeds by number rather than by the termios constants: any rate the driver takes
// (250000, 921600, 1500000, 3000000 ... as boards use) through the kernel's termios2 and
// BOTHER. Kept apart from <termios.h>, whose struct termios the kernel header redefines.
#pragma once
#include <cstdint>
#include <optional>

namespace telvora::platform {

// Sets both directions to `baud` bits per second; false when the driver refuses it.
bool setExactSpeed(int fd, std::uint32_t baud);
// The output speed the driver holds now, in bits per second.
std::optional<std::uint32_t> exactSpeed(int fd);

} // namespace telvora::platform
