// Code page 437, DEC special graphics, Windows-1252 and UTF-8.
#include "platform/charset.h"

#include <array>

namespace telvora::platform {

namespace {

// 0x00..0x1F as the PC's character generator draws them.
constexpr std::array<char16_t, 32> kCp437Low{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Glyphs for bytes 0x80..0xFF, indexed by the byte minus 0x80; unicodeToCp437 finds a byte by
// scanning it, so the first matching entry wins.
constexpr std::array<char16_t, 128> kCp437High{
    // 0x80
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    // 0x90
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // 0xA0
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 0xC0
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // 0xD0
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // 0xF0
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// 0x5F..0x7E of the DEC special graphics set (VT100 User Guide, table 3-9).
constexpr std::array<char16_t, 32> kDecGraphics{
    0x00A0,                                                         // 5F blank
    0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, // 60..67
    0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, // 68..6F
    0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C, // 70..77
    0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,         // 78..7E
};

// 0x80..0x9F of Windows-1252; the unassigned ones keep their own value.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// U+FFFD, the Unicode replacement character, stands for anything that cannot be encoded or
// decoded.
constexpr char32_t kReplacement = 0xFFFD;

} // namespace

// Bytes 0x20..0x7E are returned as themselves; 0x80..0xFF use kCp437High, e.g. 0x80 reads entry 0.
char32_t cp437ToUnicode(std::uint8_t b) {
    if (b < 0x20) return kCp437Low[b];
    if (b == 0x7F) return 0x2302; // the house
    if (b < 0x80) return b;
    return kCp437High[b - 0x80];
}

// Only 0x20..0x7E and the high table are searched, so control codes and the pictures of kCp437Low
// get no byte; the search is a linear scan of 128 entries.
std::optional<std::uint8_t> unicodeToCp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kCp437High.size(); ++i)
        if (kCp437High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

// Example: 0x60 reads entry 1, the first after the blank at 0x5F.
char32_t decGraphicsToUnicode(std::uint8_t b) {
    if (b >= 0x5F && b <= 0x7E) return kDecGraphics[b - 0x5F];
    return b;
}

char32_t windows1252ToUnicode(std::uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
    return b;
}

// Below 0x80 and in 0xA0..0xFF the code point equals the byte; 0x80..0x9F are found in the table,
// whose five unassigned slots hold their own values and so map back as well.
std::optional<std::uint8_t> unicodeToWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF have no UTF-8 form and are written as U+FFFD, the three
    // bytes 0xEF 0xBF 0xBD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes for U+0080..U+07FF, e.g. U+00E9: 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes for U+10000..U+10FFFF: three bits in the lead byte, six in each continuation
        // byte.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// When a continuation byte is missing or wrong, pos stops at that byte, so the next call decodes
// it afresh instead of skipping it.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
    if (pos >= s.size()) return kReplacement;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::uint8_t lead = byte(pos++);
    if (lead < 0x80) return lead;
    int extra;
    char32_t c;
    char32_t min;
    // The lead's top bits give the length: 110xxxxx one continuation byte, 1110xxxx two, 11110xxx
    // three; its remaining bits start the value.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        return kReplacement; // continuation byte or 0xF8..0xFF
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (byte(pos++) & 0x3F);
    }
    // Rejects overlong forms, e.g. 0xC0 0x80 decodes to 0, below the 0x80 minimum for two bytes,
    // as well as surrogates and values beyond U+10FFFF.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes)
        appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

// Unlike utf8ToWindows1252 this gives up on the whole text at the first character without a byte;
// a U+FFFD in the input is refused too, since it cannot be told from a decoding error.
std::optional<std::string> utf8ToCp437(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = decodeUtf8(utf8, pos);
        const auto b = c == kReplacement ? std::nullopt : unicodeToCp437(c);
        if (!b) return std::nullopt;
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes)
        appendUtf8(out, windows1252ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

// Every character without a byte, malformed input decoded as U+FFFD included, becomes one
// replacement byte.
std::string utf8ToWindows1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        auto b = unicodeToWindows1252(decodeUtf8(utf8, pos));
        out += b ? static_cast<char>(*b) : replacement;
    }
    return out;
}

} // namespace telvora::platform
