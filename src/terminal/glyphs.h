// The glyph a stored screen byte is shown as: the PC character set (code page 437), and on
// VT-102 screens the DEC line-drawing set where that emulation stores it (bytes 223..254,
// see terminal.cpp). The character-set tables themselves live in platform/charset.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace telvora::terminal {

char32_t screenGlyph(std::uint8_t byte, bool vt102);
// The glyph of a code point stored on a UTF-8 screen: the character itself, controls and
// DEL as the PC shows them.
char32_t codePointGlyph(char32_t c);
// The byte whose CP437 glyph is `c` (ASCII, CR, LF and TAB map to themselves), if any:
// for text pasted from the desktop.
std::optional<std::uint8_t> cp437Byte(char32_t c);
void appendUtf8(std::string& out, char32_t c);

} // namespace telvora::terminal
