// The environment of programs on a pty.
#include "platform/terminal_env.h"

#include <algorithm>
#include <string_view>

namespace telvora::platform {

namespace {

std::string_view nameOf(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

std::string_view valueOf(const std::vector<std::string>& env, std::string_view name) {
    for (const auto& e : env)
        if (nameOf(e) == name) return std::string_view(e).substr(name.size() + 1);
    return {};
}

void remove(std::vector<std::string>& env, std::string_view name) {
    std::erase_if(env, [name](const std::string& e) { return nameOf(e) == name; });
}

void set(std::vector<std::string>& env, std::string_view name, std::string_view value) {
    remove(env, name);
    env.push_back(std::string(name) + "=" + std::string(value));
}

bool namesUtf8(std::string_view locale) {
    std::string lower(locale);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The character type a program uses: LC_ALL, else LC_CTYPE, else LANG (the first set).
std::string_view characterLocale(const std::vector<std::string>& env) {
    for (std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (auto v = valueOf(env, name); !v.empty()) return v;
    return {};
}

} // namespace

std::vector<std::string> terminalEnvironment(const TerminalIdentity& terminal,
                                             const char* const* base) {
    std::vector<std::string> env;
    for (auto p = base; p && *p; ++p)
        if (std::string_view(*p).find('=') != std::string_view::npos) env.emplace_back(*p);
    set(env, "TERM", terminal.type.empty() ? "dumb" : terminal.type);
    remove(env, "LINES");
    remove(env, "COLUMNS");
    // The user's language stays; only the character type is made to match the session.
    if (terminal.utf8 == namesUtf8(characterLocale(env))) return env;
    // LC_ALL would override the character type: its value becomes the language instead.
    if (auto all = std::string(valueOf(env, "LC_ALL")); !all.empty()) {
        remove(env, "LC_ALL");
        set(env, "LANG", all);
    }
    if (terminal.utf8) {
        set(env, "LC_CTYPE", "C.UTF-8");
        if (!namesUtf8(valueOf(env, "LANG"))) set(env, "LANG", "C.UTF-8");
    } else {
        // A terminal of 8-bit characters: the program must not send UTF-8 to it.
        set(env, "LC_CTYPE", "C");
    }
    return env;
}

} // namespace telvora::platform
