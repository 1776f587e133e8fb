// DOS-style file names on Linux: wildcards ("*", "?", and "*.*" matching names without a
// dot), extensions compared without regard to case, the 8.3 name check, DOS date and time
// words, finding a typed name in a directory whatever its case (new files keep the typed
// case), and typed paths with "\" or "/" separators.
#pragma once
#include "platform/ascii.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::platform {

// DOS wildcard match, case-insensitive. "?" matches one character other than "."; at the
// end of a name part it may also match nothing ("A?.TXT" matches "A.TXT"). A pattern ending
// in ".*" also matches names without a dot, one ending in "." only such names.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The part after the last "." of the last path component ("" when none).
std::string_view extensionOf(std::string_view name);
// extension may be given with or without its dot: hasExtension("A.TSF", ".tsf") is true.
bool hasExtension(std::string_view name, std::string_view extension);

// A DOS 8.3 name: 1..8 name characters, optionally "." and 1..3 more, from the characters
// DOS allows (letters, digits, and $ % ' - _ @ ~ ` ! ( ) { } ^ # &).
bool isValid83(std::string_view name);

// Packed FAT date and time words (local time): date = (year-1980)<<9 | month<<5 | day,
// time = hour<<11 | minute<<5 | second/2.
struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};
// Times before 1980 give 1980-01-01 00:00:00, after 2107 give 2107-12-31 23:59:58.
DosDateTime toDosDateTime(std::time_t t);
// Nothing when a field is out of range (month 0, 30 February, hour 24, ...).
std::optional<std::time_t> fromDosDateTime(DosDateTime d);

// The real name of an entry of dir that equals name without regard to case (an exact match
// wins), or nothing.
std::optional<std::string> findInDirectory(const std::string& dir, std::string_view name);

// A typed path with "\" or "/" separators in the Linux form: "/" separators, repeated
// separators and "." components dropped, no trailing separator. ".." is kept.
std::string normalizePath(std::string_view typed);

// normalizePath, then each component that does not exist as typed is replaced by an entry
// of its directory differing only in case; from the first component found in no case on,
// the typed names are kept (a new file keeps the case it was typed in).
std::string resolvePath(std::string_view typed);

} // namespace telvora::platform
