// Copy Text and double-click words.
#include "terminal/selection.h"

#include "platform/charset.h"

#include <algorithm>

namespace telvora::terminal {

namespace {
bool letterOrDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool inRing(const Screen& s, int line) {
    return line >= 0 && line <= s.lastUsedLine();
}

void appendCells(std::string& out, const Screen& s, int line, int from, int to) {
    if (inRing(s, line)) appendCellText(out, s, line, from, to);
}
} // namespace

// Lines outside 0..lines() add nothing. Columns are clamped so that 0 ≤ from ≤ to ≤ columns; for
// example, from 5 and to 200 on an 80-column screen appends cells 5..79.
void appendCellText(std::string& out, const Screen& s, int line, int from, int to) {
    if (line < 0 || line >= s.lines()) return;
    from = std::clamp(from, 0, s.columns());
    to = std::clamp(to, from, s.columns());
    // A screen that holds code points has its cells encoded as UTF-8, with the tails of wide
    // characters skipped. Otherwise the stored bytes are appended exactly as they are.
    if (const char32_t* u = s.codePoints(line)) {
        for (int i = from; i < to; ++i)
            if (u[i] != kWideTail) platform::appendUtf8(out, u[i]);
        return;
    }
    out.append(reinterpret_cast<const char*>(s.chars(line)) + from,
               static_cast<std::size_t>(to - from));
}

std::string copyText(const Screen& s, CellSpan span) {
    std::string out;
    if (span.empty()) return out;
    const int nc = s.columns();
    int firstLine = static_cast<int>(span.from / nc);
    int firstCol = static_cast<int>(span.from % nc);
    int lastLine = static_cast<int>(span.to / nc);
    int lastCol = static_cast<int>(span.to % nc);
    if (firstLine == lastLine) {
        appendCells(out, s, firstLine, firstCol, lastCol);
        return out;
    }
    appendCells(out, s, firstLine, firstCol, nc);
    for (int l = firstLine + 1; l < lastLine; ++l) {
        out += "\r\n";
        appendCells(out, s, l, 0, nc);
    }
    out += "\r\n";
    appendCells(out, s, lastLine, 0, lastCol);
    out += "\r\n";
    return out;
}

// A click outside the used lines or the columns gives an empty span. Without oneChar the run is
// scanned only to the right of the clicked cell. A click on a space or a byte above 127 gives an
// empty span.
CellSpan wordSpan(const Screen& s, int line, int col, bool oneChar) {
    if (!inRing(s, line) || col < 0 || col >= s.columns()) return {};
    const std::uint8_t* c = s.chars(line);
    long start = static_cast<long>(line) * s.columns() + col;
    if (oneChar) return letterOrDigit(c[col]) ? CellSpan{start, start + 1} : CellSpan{};
    int end = col;
    while (end < s.columns() && (letterOrDigit(c[end]) || c[end] == '.'))
        ++end;
    return {start, start + (end - col)};
}

std::string wordAt(const Screen& s, int line, int col, bool oneChar) {
    CellSpan w = wordSpan(s, line, col, oneChar);
    if (w.empty()) return {};
    std::string out;
    // The end column comes from the span's length, so the returned text is exactly the cells the
    // click highlights.
    appendCells(out, s, line, col, col + static_cast<int>(w.to - w.from));
    return out;
}

} // namespace telvora::terminal
