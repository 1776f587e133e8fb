#include "capture/screen_buffer_text.h"

#include <algorithm>

namespace telvora::capture {

std::vector<std::string> screenBufferLines(const terminal::Screen& s) {
    std::vector<std::string> out;
    const int last = std::clamp(s.cursorLine(), 0, s.lines() - 1);
    out.reserve(static_cast<std::size_t>(last) + 1);
    for (int line = 0; line <= last; ++line) {
        const auto* c = reinterpret_cast<const char*>(s.chars(line));
        const int width = line == last ? std::clamp(s.cursorColumn(), 0, s.columns()) : s.columns();
        out.emplace_back(c, static_cast<std::size_t>(width));
    }
    return out;
}

std::string screenBufferText(const terminal::Screen& s) {
    const auto lines = screenBufferLines(s);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size()) out += "\r\n";
    }
    return out;
}

} // namespace telvora::capture
