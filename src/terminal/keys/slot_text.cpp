// Display and entry forms of slot strings.
#include "terminal/keys/slot_text.h"

#include "terminal/keys/key_map.h"

#include <algorithm>
#include <cctype>

namespace telvora::terminal::keys {

namespace {
// Display spelling of byte 127. fromEntryForm accepts it only as the whole entry text.
constexpr std::string_view kDel = ">>DEL<<";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}
} // namespace

std::string displayForm(std::string_view bytes) {
    std::string text;
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // A control byte shows as caret plus byte + 64. For example, ESC 27 gives 91 "[" and so
        // "^[", and byte 0 gives "^@". Bytes from 128 up pass through unchanged.
        if (b == 127) {
            text += kDel;
        } else if (b < 32) {
            text += '^';
            text += static_cast<char>(b + 64);
        } else {
            text += ch;
        }
    }
    return text;
}

std::string fromEntryForm(std::string_view text) {
    text = text.substr(0, kEntryFieldLength);
    // Only the whole truncated text matches, in any case. ">>DEL<<X" is instead taken character by
    // character.
    if (equalsIgnoringCase(text, kDel)) return "\x7f";
    std::string bytes;
    // Output stops at 9 bytes; each caret pair yields one byte.
    for (std::size_t i = 0; i < text.size() && bytes.size() < kMaxSlotLength; ++i) {
        char ch = text[i];
        if (ch == '^') {
            if (++i == text.size()) break;
            auto c = static_cast<unsigned char>(text[i]);
            // For example, "^a" upper-cases to 65, and 65 - 64 = 1. "^?" gives 63 - 64 = -1, which
            // the mask turns into 0xff.
            ch = c == '^' ? '^' : static_cast<char>((std::toupper(c) - 64) & 0xff);
            if (ch == '\0') break; // "^@" ends the string like its terminator
        }
        bytes += ch;
    }
    return bytes;
}

} // namespace telvora::terminal::keys
