// Reading "TfsDir" from the settings file.
#include "settings.h"

#include "platform/ini_file.h"

#include <cstdlib>

namespace telvora::keymap {

namespace {
// An unset variable and an empty one both give the empty string.
std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
} // namespace

std::filesystem::path settingsFile(const std::optional<std::string>& configOption) {
    // An empty --config value falls through to the environment.
    if (configOption && !configOption->empty()) return *configOption;
    if (auto env = environment("TELVORA_CONFIG"); !env.empty()) return env;
    std::filesystem::path base = environment("XDG_CONFIG_HOME");
    // With HOME unset too, the path becomes the relative ".config".
    if (base.empty()) base = std::filesystem::path(environment("HOME")) / ".config";
    return base / "telvora" / "telvora.ini";
}

// An unreadable file, a missing key and an empty value all give nothing.
std::optional<std::filesystem::path> sessionFileDirectory(const std::filesystem::path& settings) {
    auto ini = platform::IniFile::load(settings.string());
    auto dir = ini ? ini->get("Telvora", "TfsDir") : std::nullopt;
    if (!dir || dir->empty()) return std::nullopt;
    return std::filesystem::path(*dir);
}

} // namespace telvora::keymap
