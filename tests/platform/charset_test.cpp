// Character tables, checked against code points written out by hand.
#include "platform/charset.h"

#include <gtest/gtest.h>

using namespace telvora::platform;

namespace {

TEST(Cp437, SelectedGlyphs) {
    // The table includes control bytes, which map to pictures, not controls: 0x00 maps to a space,
    // 0x01 to a smiling face and 0x7F to a house.
    const std::pair<std::uint8_t, char32_t> table[] = {
        {0x00, 0x0020}, {0x01, 0x263A}, {0x03, 0x2665}, {0x07, 0x2022}, {0x0D, 0x266A},
        {0x10, 0x25BA}, {0x18, 0x2191}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x0020},
        {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9B, 0x00A2},
        {0x9E, 0x20A7}, {0xA9, 0x2310}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500},
        {0xC5, 0x253C}, {0xCD, 0x2550}, {0xCE, 0x256C}, {0xDB, 0x2588}, {0xDF, 0x2580},
        {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xF0, 0x2261}, {0xF9, 0x2219},
        {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (auto [b, u] : table)
        EXPECT_EQ(cp437ToUnicode(b), u) << int(b);
}

TEST(Cp437, EveryByteHasItsOwnGlyph) {
    // Apart from the two blanks (0x00 and 0x20), no two bytes look the same.
    for (int a = 1; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b) {
            if (a == 0x20 || b == 0x20) continue;
            EXPECT_NE(cp437ToUnicode(std::uint8_t(a)), cp437ToUnicode(std::uint8_t(b)))
                << a << " " << b;
        }
}

TEST(DecGraphics, LineDrawingSet) {
    // Bytes 0x5F to 0x7E become line drawing and symbols. The last three rows (0x5E, 0x41, 0x7F)
    // lie outside that range and come back unchanged.
    const std::pair<std::uint8_t, char32_t> table[] = {
        {0x5F, 0x00A0}, {0x60, 0x25C6}, {0x61, 0x2592}, {0x66, 0x00B0}, {0x6A, 0x2518},
        {0x6B, 0x2510}, {0x6C, 0x250C}, {0x6D, 0x2514}, {0x6E, 0x253C}, {0x6F, 0x23BA},
        {0x71, 0x2500}, {0x73, 0x23BD}, {0x74, 0x251C}, {0x75, 0x2524}, {0x76, 0x2534},
        {0x77, 0x252C}, {0x78, 0x2502}, {0x79, 0x2264}, {0x7B, 0x03C0}, {0x7D, 0x00A3},
        {0x7E, 0x00B7}, {0x5E, 0x005E}, {0x41, 0x0041}, {0x7F, 0x007F},
    };
    for (auto [b, u] : table)
        EXPECT_EQ(decGraphicsToUnicode(b), u) << int(b);
}

TEST(Windows1252, BothWays) {
    const std::pair<std::uint8_t, char32_t> table[] = {
        {0x41, 0x0041}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x85, 0x2026},
        {0x8A, 0x0160}, {0x92, 0x2019}, {0x96, 0x2013}, {0x99, 0x2122},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (auto [b, u] : table) {
        EXPECT_EQ(windows1252ToUnicode(b), u) << int(b);
        EXPECT_EQ(unicodeToWindows1252(u), b) << int(b);
    }
    // Every byte must map back to itself, so no two bytes may share a code point.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(unicodeToWindows1252(windows1252ToUnicode(std::uint8_t(b))), b);
    // Code points with no byte in Windows-1252 give an empty result.
    EXPECT_FALSE(unicodeToWindows1252(0x0100));
    EXPECT_FALSE(unicodeToWindows1252(0x2500));
}

TEST(Utf8, EncoderAgainstBytes) {
    const std::pair<char32_t, const char*> table[] = {
        {0x41, "\x41"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x2502, "\xE2\x94\x82"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (auto [c, bytes] : table) {
        std::string out;
        appendUtf8(out, c);
        EXPECT_EQ(out, bytes) << std::hex << std::uint32_t(c);
    }
}

TEST(Utf8, DecoderRejectsMalformedInput) {
    const std::pair<const char*, std::u32string> table[] = {
        {"A\xC3\xA9", U"A\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xC0\xAF", U"\uFFFD"},         // overlong "/"
        {"\xE2\x82", U"\uFFFD"},         // cut short
        {"\x80", U"\uFFFD"},             // lone continuation
        {"\xED\xA0\x80", U"\uFFFD"},     // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"}, // above U+10FFFF
    };
    for (const auto& [in, want] : table) {
        std::string_view s(in);
        std::u32string got;
        // The loop relies on decodeUtf8 advancing pos on each call. Each malformed row expects
        // exactly one U+FFFD, so a bad sequence is consumed whole rather than byte by byte.
        for (std::size_t pos = 0; pos < s.size();)
            got += decodeUtf8(s, pos);
        EXPECT_EQ(got, want) << in;
    }
}

TEST(Conversions, Strings) {
    // C9, CD and BB decode to the double-line box corners and the horizontal line between them.
    EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
    EXPECT_EQ(windows1252ToUtf8("caf\xE9 \x80"), "caf\u00E9 \u20AC");
    // U+2500 has no byte in Windows-1252 and becomes '?'. utf8ToCp437, below, instead refuses the
    // whole string.
    EXPECT_EQ(utf8ToWindows1252("caf\u00E9 \u20AC \u2500"), "caf\xE9 \x80 ?");
}

// Text (names) back to code page 437: printable ASCII and the upper half have bytes; a
// character the code page lacks, a control picture or malformed UTF-8 gives nothing.
TEST(Conversions, Utf8ToCp437) {
    // Ü is byte 0x9A in code page 437.
    EXPECT_EQ(utf8ToCp437("M\u00DCNCHEN.TXT"), "M\x9ANCHEN.TXT");
    // ñ is 0xA4, Ç is 0x80, and the no-break space U+00A0 is 0xFF.
    EXPECT_EQ(utf8ToCp437("se\u00F1or \u00C7\u00A0"), "se\xA4or \x80\xFF");
    EXPECT_EQ(utf8ToCp437(""), "");
    // One character with no byte fails the whole conversion. It is not replaced.
    EXPECT_EQ(utf8ToCp437("\u65E5"), std::nullopt);
    EXPECT_EQ(utf8ToCp437("\u263A"), std::nullopt); // the picture of byte 1
    // A raw control byte is refused just like its picture.
    EXPECT_EQ(utf8ToCp437("a\x01"), std::nullopt);
    // A lead byte with no continuation is malformed, so the result is empty.
    EXPECT_EQ(utf8ToCp437("\xC3"), std::nullopt);
    // Each upper byte is decoded to UTF-8 and encoded back, and must come back as the same byte.
    for (int b = 0x80; b <= 0xFF; ++b) // every upper byte survives the round trip
        EXPECT_EQ(utf8ToCp437(cp437ToUtf8(std::string(1, char(b)))), std::string(1, char(b))) << b;
}

} // namespace
