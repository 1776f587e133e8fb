// The session and program settings a macro reads and writes by number (GETSESSINT(,
// PUTSESSINT(, GETSESSSTR(, PUTSESSSTR(). Every write is checked against the field's
// range first: a value the field cannot hold is refused and nothing is stored.
#pragma once
#include "macro/program_access.h"

#include <optional>
#include <string>
#include <string_view>

namespace telvora::macro {

inline constexpr int kSessionIntIndexes = 71;
inline constexpr int kSessionStrIndexes = 52;

// nullopt for an index outside the table.
std::optional<int> getSessionInt(const session::SessionRecord& r, const ProgramWideSettings& p,
                                 int index);
// false when the index is outside the table or the value outside the field's range.
bool putSessionInt(session::SessionRecord& r, ProgramWideSettings& p, int index, int value);

std::optional<std::string> getSessionStr(const session::SessionRecord& r,
                                         const ProgramWideSettings& p, int index);
bool putSessionStr(session::SessionRecord& r, ProgramWideSettings& p, int index,
                   std::string_view text);

// The model name of modem type n in the program's model list ("-Custom-" for 0), or
// the empty string past its end.
std::string modemModelName(int n);

} // namespace telvora::macro
