// Stored bytes to glyphs, through the platform's character-set tables.
#include "terminal/glyphs.h"

#include "platform/charset.h"

namespace telvora::terminal {

namespace {
constexpr std::uint8_t kStoredGraphicsFirst = 223; // byte 95 + 128
constexpr std::uint8_t kStoredGraphicsLast = 254;  // byte 126 + 128
} // namespace

char32_t screenGlyph(std::uint8_t b, bool vt102) {
    if (vt102 && b >= kStoredGraphicsFirst && b <= kStoredGraphicsLast)
        return platform::decGraphicsToUnicode(static_cast<std::uint8_t>(b - 128));
    return platform::cp437ToUnicode(b);
}

char32_t codePointGlyph(char32_t c) {
    return c < 32 || c == 127 ? platform::cp437ToUnicode(static_cast<std::uint8_t>(c)) : c;
}

std::optional<std::uint8_t> cp437Byte(char32_t c) {
    if ((c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\t')
        return static_cast<std::uint8_t>(c);
    for (int b = 128; b < 256; ++b)
        if (platform::cp437ToUnicode(static_cast<std::uint8_t>(b)) == c)
            return static_cast<std::uint8_t>(b);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
    platform::appendUtf8(out, c);
}

} // namespace telvora::terminal
