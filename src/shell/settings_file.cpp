/*
 * Binds the settings conversion to an INI file on disk. Loading falls back to an empty file, so
 * readSettings yields the defaults. Saving merges the settings into the file as it stands and then
 * writes it.
 */
#include "shell/settings_file.h"

#include "platform/ini_file.h"

#include <filesystem>

namespace telvora::shell {

ProgramSettings loadSettingsFile(const std::string& path, std::string* reason) {
    auto ini = platform::IniFile::load(path, reason);
    if (!ini) ini = platform::IniFile();
    return readSettings(
        [&](const char* section, const char* key) { return ini->get(section, key); });
}

bool saveSettingsFile(const std::string& path, const ProgramSettings& s, std::string* reason) {
    std::string why;
    auto ini = platform::IniFile::load(path, &why);
    if (!ini) {
        if (reason) *reason = why;
        return false;
    }
    writeSettings(s, [&](const char* section, const char* key, const std::string& v) {
        ini->set(section, key, v);
    });
    std::error_code ec;
    auto dir = std::filesystem::path(path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    // An error from creating the directory is not reported itself; it surfaces here as the save's
    // failure reason.
    auto r = ini->save(path, 0600);
    if (!r.ok && reason) *reason = r.reason;
    return r.ok;
}

} // namespace telvora::shell
