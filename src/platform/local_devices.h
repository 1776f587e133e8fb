// What this machine offers a new user out of the box: the serial devices plugged in and
// the user's login shell.
#pragma once
#include <string>
#include <vector>

namespace telvora::platform {

// Serial devices under `devDir` ("/dev" on a real system): every /dev/serial/by-id link
// (a name that stays the same when the device is plugged in again), then the ttyUSB* and
// ttyACM* devices no such link names. Each list sorted by name.
std::vector<std::string> findSerialDevices(const std::string& devDir = "/dev");

// The user's login shell: $SHELL, else the password entry's, else /bin/sh.
std::string loginShell();

} // namespace telvora::platform
