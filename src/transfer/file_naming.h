// Names of received files. A name from the line is untrusted: safeBaseName reduces it to
// one plain name for the download directory (no directories, no "." or "..", no control
// characters, bounded length). The other rules pick another name when one is taken:
// the backup name ("$" for the first character), the short safe name (letters, digits and
// a few marks, at most 11, with a '.' before the last three) and the numbered names.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::transfer {

// Longest name we create, in bytes (well under the 255 of Linux file systems).
inline constexpr std::size_t kMaxReceivedName = 128;

// The last path component of name (after '/', '\' or a drive's ':'), without control
// characters, cut to kMaxReceivedName bytes; "NONAME" when nothing usable remains
// (empty, ".", "..").
std::string safeBaseName(std::string_view name);

// FOO.TXT -> $OO.TXT: the new file's name when the old one is kept as it is.
std::string backupName(std::string_view name);

// Only letters, digits and $%'-@{}~`!#()& of name, at most 11 of them; with 4 or more a
// '.' goes before the last three ("my file.text" -> "myfilet.ext"). "NONAME" when empty.
std::string shortSafeName(std::string_view name);

// The digit-th try (1..9) of a free name: the digit goes before the '.' (or at the end),
// or replaces the eighth character when the base name already has 8. Nothing for digits
// outside 1..9.
std::optional<std::string> numberedName(std::string_view name, int digit);

} // namespace telvora::transfer
