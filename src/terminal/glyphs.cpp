// Stored bytes to glyphs, through the platform's character-set tables.
#include "terminal/glyphs.h"

#include "platform/charset.h"

#include <algorithm>
#include <array>
#include <utility>

namespace telvora::terminal {

namespace {
constexpr std::uint8_t kStoredGraphicsFirst = 223; // byte 95 + 128
constexpr std::uint8_t kStoredGraphicsLast = 254;  // byte 126 + 128
} // namespace

char32_t screenGlyph(std::uint8_t b, bool vt102) {
    // Only on VT-102 screens are bytes 223..254 read as DEC graphics: 128 is taken off first, so a
    // stored 241 is looked up as 113. Every other byte, and every byte on other screens, shows its
    // CP437 glyph.
    if (vt102 && b >= kStoredGraphicsFirst && b <= kStoredGraphicsLast)
        return platform::decGraphicsToUnicode(static_cast<std::uint8_t>(b - 128));
    return platform::cp437ToUnicode(b);
}

char32_t codePointGlyph(char32_t c) {
    // Printable code points pass through unchanged; 0..31 and 127 are shown as the CP437 glyph of
    // that byte value.
    return c < 32 || c == 127 ? platform::cp437ToUnicode(static_cast<std::uint8_t>(c)) : c;
}

std::optional<std::uint8_t> cp437Byte(char32_t c) {
    // These code points need no table. Other code points below 128 go on to the search of the
    // upper-half table.
    if ((c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\t')
        return static_cast<std::uint8_t>(c);
    // The upper half by code point, made once: UTF-8 screens ask for every character.
    using Entry = std::pair<char32_t, std::uint8_t>;
    static const std::array<Entry, 128> upper = [] {
        std::array<Entry, 128> t{};
        for (int b = 128; b < 256; ++b)
            t[static_cast<std::size_t>(b - 128)] = {
                platform::cp437ToUnicode(static_cast<std::uint8_t>(b)),
                static_cast<std::uint8_t>(b)};
        // The table is sorted by code point, then byte. Searching with byte 0 lands on the first
        // entry for that code point, so if two bytes shared a glyph, the lower byte would be
        // returned.
        std::sort(t.begin(), t.end());
        return t;
    }();
    auto it = std::lower_bound(upper.begin(), upper.end(), Entry{c, 0});
    if (it != upper.end() && it->first == c) return it->second;
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
    platform::appendUtf8(out, c);
}

} // namespace telvora::terminal
