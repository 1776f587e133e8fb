// Control notation of text sent to the line (modem commands, function keys, macro send
// strings): "^X" is the control byte X - 64, "^^" a caret, "^@" a zero byte that ends the
// text, a caret at the very end ends it too, and "^$" followed by a number asks for a
// line break of that many milliseconds instead of sending anything.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace telvora::comm {

struct ExpandedText {
    std::vector<std::uint8_t> bytes; // what to send; empty when "^$" was seen
    bool breakNotation = false;      // "^$" seen: the text sends nothing
    std::optional<int> breakMs;      // the number after "^$", when there was one
};

// Expands text (which ends at its first NUL, as a C string would). The caller decides
// whether a break may start (only in the terminal state of a started session).
ExpandedText ExpandControlNotation(std::string_view text);

// Longest break asked for; larger numbers are cut to it.
inline constexpr int kMaxBreakMs = 65535;

// The break lasts this many 55 ms ticks (integer division: 250 ms is 4 ticks).
inline int BreakTicks(int ms) {
    return ms / 55;
}

} // namespace telvora::comm
