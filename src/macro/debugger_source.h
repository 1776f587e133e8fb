// What the debugger window shows, without the window: the source line of the next
// statement, read from the macro's source file at the offset its debug word gives, and
// the last four variable assignments, newest first.
#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <string>

namespace telvora::macro {

inline constexpr const char* kSourceReadError = "!!!!!  Error!, Source file read error!";

// The source of a compiled macro: its name with the extension replaced by ".tms".
std::string debuggerSourcePath(const std::string& directory, const std::string& macroName);

class DebuggerSource {
public:
    bool open(const std::string& path);
    void close() { in_.close(); }
    bool isOpen() const { return in_.is_open(); }
    // The line at offset: leading blanks and tabs skipped, cut at the line end and at 48
    // characters; the read error text when nothing can be read there.
    std::string lineAt(std::uint32_t offset);

private:
    std::ifstream in_;
};

class DebuggerAssignments {
public:
    void add(const std::string& text);
    void clear() { lines_ = {}; }
    const std::array<std::string, 4>& lines() const { return lines_; }

private:
    std::array<std::string, 4> lines_;
};

} // namespace telvora::macro
