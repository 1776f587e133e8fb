// Control notation expansion.
#include "comm/control_notation.h"

#include <algorithm>

namespace telvora::comm {
namespace {

std::uint8_t ControlByte(char c) {
    auto u = static_cast<unsigned char>(c);
    // Lower-case letters are raised, so "^g" and "^G" give the same byte.
    if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 'a' + 'A');
    // 'G' (71) gives 7 and '@' gives 0, the byte that ends the text.
    return static_cast<std::uint8_t>(u - 64);
}

// The digits after "^$" at text[at...].
std::optional<int> BreakNumber(std::string_view text, std::size_t at) {
    // With no digits after "^$" the result stays empty.
    std::optional<int> n;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        n = std::min(kMaxBreakMs, n.value_or(0) * 10 + (text[at] - '0'));
    return n;
}

} // namespace

ExpandedText ExpandControlNotation(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    ExpandedText out;
    // Bytes after "^@" are dropped, but the loop goes on so that a later "^$" can still turn the
    // text into a break.
    bool ended = false; // a "^@" ended the text; a later "^$" still counts
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '^') {
            if (!ended) out.bytes.push_back(static_cast<std::uint8_t>(text[i]));
            continue;
        }
        // A caret as the last character ends the text.
        if (i + 1 == text.size()) break;
        const char next = text[++i];
        if (next == '$') {
            // "^$" discards whatever was collected: "AT^@X^$250" gives no bytes and a break of 250
            // ms.
            out.bytes.clear();
            out.breakNotation = true;
            out.breakMs = BreakNumber(text, i + 1);
            return out;
        }
        const std::uint8_t b = next == '^' ? '^' : ControlByte(next);
        if (b == 0) ended = true;
        if (!ended) out.bytes.push_back(b);
    }
    return out;
}

} // namespace telvora::comm
