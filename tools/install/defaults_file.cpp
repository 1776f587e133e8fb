// Reading the defaults settings file.
#include "defaults_file.h"

#include "entry.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace telvora::install {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The value as a password answer, or nothing when it cannot be one.
std::optional<std::string> passwordValue(std::string_view v) {
    if (v.size() > kPasswordMax) return std::nullopt;
    std::string out;
    for (char c : v) {
        char a = acceptChar(Charset::DosText, c);
        if (!a) return std::nullopt;
        out += a;
    }
    return out;
}

DefaultsResult failure(int lineNo, std::string what) {
    DefaultsResult r;
    r.error = (lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : std::string()) + what;
    return r;
}

} // namespace

DefaultsResult parseDefaults(std::string_view text) {
    std::optional<std::string> super, restricted;
    bool inDefaults = false;
    int lineNo = 0;
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return failure(lineNo, "bad section header");
            inDefaults = sameText(trim(line.substr(1, line.size() - 2)), "Defaults");
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string_view::npos) return failure(lineNo, "expected KEY=VALUE");
        if (!inDefaults) continue;
        std::string_view key = trim(line.substr(0, eq));
        bool isSuper = sameText(key, "SuperUserPassword");
        if (!isSuper && !sameText(key, "RestrictedUserPassword")) continue;
        auto value = passwordValue(trim(line.substr(eq + 1)));
        if (!value)
            return failure(lineNo, "a password is at most 8 letters, digits, \":\" or \"\\\"");
        (isSuper ? super : restricted) = *value;
    }
    if (!super || !restricted)
        return failure(0, "[Defaults] needs SuperUserPassword and RestrictedUserPassword");
    DefaultsResult r;
    r.ok = true;
    r.values = {*super, *restricted};
    return r;
}

DefaultsResult loadDefaults(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) return failure(0, file.string() + ": cannot be read");
    DefaultsResult r = parseDefaults(text.str());
    if (!r.ok) r.error = file.string() + ": " + r.error;
    return r;
}

std::vector<std::filesystem::path> defaultsCandidates(const std::filesystem::path& exeDir,
                                                      std::string_view dataDirFromBin) {
    return {
        exeDir / kDefaultsFileName,
        (exeDir / std::filesystem::path(dataDirFromBin) / kDefaultsFileName).lexically_normal()};
}

} // namespace telvora::install
