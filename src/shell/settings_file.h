// Reading and writing the program-wide settings file (an INI file; see shell/settings.h
// for its keys).
#pragma once
#include "shell/settings.h"

#include <string>

namespace telvora::shell {

// The settings in the file; a missing or unreadable file gives the defaults (and the
// reason in *reason when it exists but cannot be read).
ProgramSettings loadSettingsFile(const std::string& path, std::string* reason = nullptr);

// Writes the settings into the file, keeping its other sections and comments; creates
// the directory. False with the reason when it cannot be written.
bool saveSettingsFile(const std::string& path, const ProgramSettings& s, std::string* reason);

} // namespace telvora::shell
