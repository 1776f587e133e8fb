// The two written forms of a slot string used by the remapper's key editors. Texts are
// byte strings (one byte per character, ISO 8859-1 on the Qt side).
//
// Display form: DEL is ">>DEL<<", a control byte is "^" and the byte + 64 ("^[" for
// ESC), every other byte is itself.
// Entry form: the whole text ">>DEL<<" (any case) is one DEL; "^^" is a caret; "^c" is
// (upper-case c) - 64 modulo 256; a "^" at the end ends the string; other characters are
// taken as typed. Only the first 14 characters count and at most 9 bytes result.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace telvora::terminal::keys {

inline constexpr std::size_t kEntryFieldLength = 14;

std::string displayForm(std::string_view bytes);
std::string fromEntryForm(std::string_view text);

} // namespace telvora::terminal::keys
