// Session record fields as text, for `tvsession show` and `set`: numbers in decimal,
// arrays as comma-separated lists, strings with "\\" and "\xNN" for bytes that are not
// printable ASCII (record strings are Windows-1252, kept byte for byte).
#pragma once
#include "session/session_fields.h"

#include <string>
#include <string_view>

namespace telvora::session {

std::string FormatField(const FieldInfo& f, const SessionRecord& r);

// Parses value into the field; on failure returns false, leaves r unchanged and says
// why in error.
bool ParseField(const FieldInfo& f, std::string_view value, SessionRecord& r, std::string& error);

} // namespace telvora::session
