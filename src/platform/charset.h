// Character sets. Bytes on the line are 8-bit; the display shows them as the PC does (code
// page 437, with its graphic glyphs for the control codes) or through the DEC special
// graphics set of the VT100/VT102 (line drawing); strings in session records are
// Windows-1252. Qt text is UTF-8, so the conversions end or start there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::platform {

// The glyph the PC shows for a byte: 1..31 and 127 are pictures (smileys, arrows, the
// house), 0 and 255 are blank (U+0020, U+00A0).
char32_t cp437ToUnicode(std::uint8_t b);
// The other way, for text rather than glyphs: printable ASCII stays itself, the
// characters of 128..255 get their byte; anything else (control pictures included) has
// none.
std::optional<std::uint8_t> unicodeToCp437(char32_t c);

// DEC special graphics (VT102 "line drawing" set, selected with ESC ( 0): 0x5F..0x7E
// become the graphics (0x71 is a horizontal line, 0x78 a vertical one...); other bytes are
// unchanged.
char32_t decGraphicsToUnicode(std::uint8_t b);

// Windows-1252. The five unassigned bytes (0x81 0x8D 0x8F 0x90 0x9D) map to the C1
// controls of the same value, as Windows does, so every byte survives a round trip.
char32_t windows1252ToUnicode(std::uint8_t b);
std::optional<std::uint8_t> unicodeToWindows1252(char32_t c);

// UTF-8. Surrogates and values above U+10FFFF are written as U+FFFD.
void appendUtf8(std::string& out, char32_t c);
// Decodes one character at s[pos] and advances pos (by at least one); malformed or
// overlong sequences give U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t& pos);

std::string cp437ToUtf8(std::string_view bytes);
// UTF-8 text as code page 437 bytes; nothing when a character has no byte there or the
// text is not well-formed UTF-8.
std::optional<std::string> utf8ToCp437(std::string_view utf8);
std::string windows1252ToUtf8(std::string_view bytes);
// Characters Windows-1252 cannot hold become `replacement`.
std::string utf8ToWindows1252(std::string_view utf8, char replacement = '?');

} // namespace telvora::platform
