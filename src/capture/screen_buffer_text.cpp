/*
 * Copies the screen buffer for the Buffer commands. bufferLines walks from the first line to the
 * cursor line; screenBufferLines keeps the byte plane, and screenBufferText takes each line as
 * cell text and joins the lines with CR LF.
 */
#include "capture/screen_buffer_text.h"

#include "terminal/selection.h"

#include <algorithm>

namespace telvora::capture {

namespace {
// With `asText` a UTF-8 screen's lines come as UTF-8, else as the byte plane holds them.
std::vector<std::string> bufferLines(const terminal::Screen& s, bool asText) {
    std::vector<std::string> out;
    // The cursor line is clamped into the screen, so an out-of-range cursor still gives lines up
    // to the nearest valid one.
    const int last = std::clamp(s.cursorLine(), 0, s.lines() - 1);
    out.reserve(static_cast<std::size_t>(last) + 1);
    for (int line = 0; line <= last; ++line) {
        // Lines before the cursor line are full width; with 80 columns and the cursor at column 5,
        // the last line has 5 cells.
        const int width = line == last ? std::clamp(s.cursorColumn(), 0, s.columns()) : s.columns();
        if (asText) {
            terminal::appendCellText(out.emplace_back(), s, line, 0, width);
            continue;
        }
        // The byte plane gives exactly width bytes per line, trailing blanks included.
        const auto* c = reinterpret_cast<const char*>(s.chars(line));
        out.emplace_back(c, static_cast<std::size_t>(width));
    }
    return out;
}
} // namespace

std::vector<std::string> screenBufferLines(const terminal::Screen& s) {
    return bufferLines(s, false);
}

std::string screenBufferText(const terminal::Screen& s) {
    const auto lines = bufferLines(s, true);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        // No line end follows the cursor line.
        if (i + 1 < lines.size()) out += "\r\n";
    }
    return out;
}

} // namespace telvora::capture
