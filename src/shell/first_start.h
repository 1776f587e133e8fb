// The first start of a new user: when the per-user folders can be made, the program sets
// itself up there instead of asking (System Defaults stays for changing them later): the
// folders, the settings file, a ready "Local shell" session (the user's login shell on a
// pty, VT-102) and one session per serial device found, each on a COM port of its own
// that the settings file did not map yet.
#pragma once
#include "shell/settings.h"

#include <string>
#include <vector>

namespace telvora::shell {

inline constexpr const char* kLocalShellSession = "Local shell.tsf";

struct FirstStart {
    bool ok = false;
    std::string reason;                // why it could not be done (ok false)
    ProgramSettings settings;          // as written to the settings file
    std::vector<std::string> sessions; // session files made, by name
};

struct FirstStartMachine {
    std::string shell;                // the login shell (platform::loginShell())
    std::vector<std::string> devices; // serial devices (platform::findSerialDevices())
};

// Sets up `settings` (read from `settingsPath`, which has no session directory yet) in the
// per-user folders. Nothing is written when a folder cannot be made.
FirstStart setUpFirstStart(const std::string& settingsPath, ProgramSettings settings,
                           const FirstStartMachine& machine);
// The same on this machine: its login shell and serial devices.
FirstStart setUpFirstStart(const std::string& settingsPath, ProgramSettings settings);

} // namespace telvora::shell
