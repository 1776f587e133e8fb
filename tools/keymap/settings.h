// Where tvkeymap finds the program's settings file, and the one value it reads there:
// the session-file directory ("TfsDir" in section "Telvora").
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace telvora::keymap {

// The settings file: the --config option if given, else $TELVORA_CONFIG, else
// $XDG_CONFIG_HOME/telvora/telvora.ini (XDG_CONFIG_HOME defaulting to ~/.config).
std::filesystem::path settingsFile(const std::optional<std::string>& configOption);

// The session-file directory from the settings file; nothing when it is missing or empty.
std::optional<std::filesystem::path> sessionFileDirectory(const std::filesystem::path& settings);

} // namespace telvora::keymap
