/*
 * Turns pasted text into line bytes: withCrLf puts a CR before each LF that lacks one, and
 * textBytes encodes each code point as UTF-8, or else as its cp437Byte byte, leaving out
 * characters with no such byte.
 */
#include "terminal/paste_text.h"

#include "platform/charset.h"
#include "terminal/glyphs.h"

namespace telvora::terminal {

std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += c;
    }
    return out;
}

std::string textBytes(std::u32string_view text, bool utf8) {
    std::string out;
    for (char32_t c : text)
        if (utf8)
            platform::appendUtf8(out, c);
        else if (auto b = cp437Byte(c))
            out += static_cast<char>(*b);
    return out;
}

} // namespace telvora::terminal
