// Reading "TfsDir" from the settings file.
#include "settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace telvora::keymap {

namespace {

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

std::filesystem::path settingsFile(const std::optional<std::string>& configOption) {
    if (configOption) return *configOption;
    if (auto env = environment("TELVORA_CONFIG"); !env.empty()) return env;
    std::filesystem::path base = environment("XDG_CONFIG_HOME");
    if (base.empty()) base = std::filesystem::path(environment("HOME")) / ".config";
    return base / "telvora" / "telvora.ini";
}

std::optional<std::string> iniValue(std::string_view text, std::string_view section,
                                    std::string_view key) {
    bool inSection = false;
    while (!text.empty()) {
        auto nl = text.find('\n');
        auto line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            auto close = line.find(']');
            inSection = close != std::string_view::npos &&
                        sameIgnoringCase(trim(line.substr(1, close - 1)), section);
            continue;
        }
        auto eq = line.find('=');
        if (inSection && eq != std::string_view::npos &&
            sameIgnoringCase(trim(line.substr(0, eq)), key))
            return std::string(trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> sessionFileDirectory(const std::filesystem::path& settings) {
    std::ifstream in(settings, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto dir = iniValue(text.str(), "Telvora", "TfsDir");
    if (!dir || dir->empty()) return std::nullopt;
    return std::filesystem::path(*dir);
}

} // namespace telvora::keymap
