// Path splitting and case-insensitive lookup for session files.
#include "session/file_names.h"

#include "platform/dos_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace telvora::session {

std::string SlashSeparated(std::string_view typed) {
    std::string s(typed);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// A slash at position 0 keeps "/" as the directory, so "/x.tfs" splits into "/" and "x.tfs"; an
// empty directory would mean no directory part. A trailing slash gives an empty name.
PathParts SplitPath(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {"", std::string(path)};
    return {std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash)),
            std::string(path.substr(slash + 1))};
}

// A slash is added only when the directory does not already end with one, so "/" and "a" give
// "/a".
std::string JoinPath(std::string_view directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    std::string s(directory);
    if (s.back() != '/') s += '/';
    s.append(name);
    return s;
}

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Only ASCII letters change; bytes above 0x7F stay as they are.
std::string UpperCased(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string LowerCased(std::string_view s) {
    std::string l(s);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

// An empty directory is searched as ".". When no entry matches, the name is returned as typed, so
// a new file keeps the typed case.
std::string ExistingName(const std::string& directory, std::string_view name) {
    return platform::findInDirectory(directory.empty() ? "." : directory, name)
        .value_or(std::string(name));
}

// Uses the error_code overload, so a path that cannot be examined yields false instead of
// throwing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace telvora::session
