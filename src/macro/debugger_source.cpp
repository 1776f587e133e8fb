/*
 * Works out the path of a compiled macro's source file and reads the line the debugger shows from
 * a byte offset in that source. DebuggerSource must be opened before lineAt can read, and
 * reopening it clears any earlier stream error. DebuggerAssignments keeps the four newest
 * assignment texts, with the newest at index 0.
 */
#include "macro/debugger_source.h"

#include "session/file_names.h"

#include <algorithm>
#include <filesystem>

namespace telvora::macro {

namespace {
constexpr std::size_t kReadBytes = 80;
constexpr std::size_t kShownChars = 48;
} // namespace

std::string debuggerSourcePath(const std::string& directory, const std::string& macroName) {
    std::filesystem::path p = std::filesystem::path(macroName).filename();
    p.replace_extension(".tms");
    // Sources keep the case they were written in: LOGON.TMS is the source of LOGON.tmc.
    return (std::filesystem::path(directory) / session::ExistingName(directory, p.string()))
        .string();
}

bool DebuggerSource::open(const std::string& path) {
    in_.close();
    in_.clear();
    in_.open(path, std::ios::binary);
    return in_.is_open();
}

std::string DebuggerSource::lineAt(std::uint32_t offset) {
    if (!in_.is_open()) return kSourceReadError;
    in_.clear();
    in_.seekg(std::streamoff(offset));
    char buf[kReadBytes];
    in_.read(buf, kReadBytes);
    const std::size_t got = std::size_t(in_.gcount());
    if (got == 0) return kSourceReadError;
    std::string_view text(buf, got);
    // When the bytes read are all blanks, find_first_not_of returns npos and min clamps it to got,
    // so the result is an empty line rather than the error text.
    const std::size_t start = std::min(text.find_first_not_of(" \t"), got);
    text = text.substr(start);
    text = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
    return std::string(text.substr(0, kShownChars));
}

void DebuggerAssignments::add(const std::string& text) {
    // Rotating right by one moves each entry one place older and brings the oldest entry to the
    // front, where it is overwritten: [a,b,c,d] becomes [d,a,b,c] and then [x,a,b,c].
    std::rotate(lines_.rbegin(), lines_.rbegin() + 1, lines_.rend());
    lines_[0] = text;
}

} // namespace telvora::macro
