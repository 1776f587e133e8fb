// The glyph each stored byte is shown as: the PC character set (code page 437), and on
// VT-102 screens the DEC special graphics (line-drawing) set where that emulation stores
// it (bytes 223..254, see terminal.cpp). Also UTF-8 output of the same mapping.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace telvora::terminal {

char32_t cp437Glyph(std::uint8_t byte);
char32_t lineDrawingGlyph(std::uint8_t byte); // byte 95..126 of the DEC graphics set
char32_t screenGlyph(std::uint8_t byte, bool vt102);
// The byte whose CP437 glyph is `c` (ASCII maps to itself), if any.
std::optional<std::uint8_t> cp437Byte(char32_t c);
void appendUtf8(std::string& out, char32_t c);

} // namespace telvora::terminal
