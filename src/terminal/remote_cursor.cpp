/*
 * Builds the keys that move the host's cursor from the screen's cursor to a given cell. It picks
 * the VT-52 or VT-102 key set, clamps the column to the screen width, and sends one key per cell
 * of distance, columns before lines.
 */
#include "terminal/remote_cursor.h"

#include <algorithm>
#include <cstdlib>

namespace telvora::terminal {

namespace {
struct CursorKeys {
    const char* right;
    const char* left;
    const char* down;
    const char* up;
};
constexpr CursorKeys kVt102 = {"\033[C", "\033[D", "\033[B", "\033[A"};
constexpr CursorKeys kVt52 = {"\033C", "\033D", "\033B", "\033A"};

void repeat(std::string& out, const char* key, int times) {
    for (int i = 0; i < times; ++i)
        out += key;
}
} // namespace

std::string remoteCursorKeys(const Screen& s, Emulation e, int line, int column) {
    if (e != Emulation::Vt102 && e != Emulation::Vt52) return {};
    if (line < s.screenTop() || line > s.screenTop() + Screen::kRows - 1) return {};
    const CursorKeys& k = e == Emulation::Vt52 ? kVt52 : kVt102;
    // Column 3 with the cursor at column 10 gives dx -7: seven left keys. A negative dy sends up
    // keys.
    int dx = std::clamp(column, 0, s.columns() - 1) - s.cursorColumn();
    int dy = line - s.cursorLine();
    std::string out;
    repeat(out, dx > 0 ? k.right : k.left, std::abs(dx));
    repeat(out, dy > 0 ? k.down : k.up, std::abs(dy));
    return out;
}

} // namespace telvora::terminal
