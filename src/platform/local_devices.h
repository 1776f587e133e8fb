// What this machine offers a new user out of the box: the user's login shell (the serial
// devices come from serial_devices.h).
#pragma once
#include <string>

namespace telvora::platform {

// The user's login shell: $SHELL, else the password entry's, else /bin/sh.
std::string loginShell();

} // namespace telvora::platform
