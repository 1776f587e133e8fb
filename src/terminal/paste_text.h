// Pasted text as it goes to the line: "\n" and "\r\n" both become "\r\n"; a lone "\r"
// stays.
#pragma once
#include <string>
#include <string_view>

namespace telvora::terminal {

std::string withCrLf(std::string_view text);

} // namespace telvora::terminal
