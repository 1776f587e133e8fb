// Pasted text as it goes to the line: "\n" and "\r\n" both become "\r\n"; a lone "\r"
// stays. Its characters are sent as UTF-8 in a UTF-8 session, else as the PC's bytes
// (characters the PC set lacks are left out).
#pragma once
#include <string>
#include <string_view>

namespace telvora::terminal {

std::string withCrLf(std::string_view text);
std::string textBytes(std::u32string_view text, bool utf8);

} // namespace telvora::terminal
