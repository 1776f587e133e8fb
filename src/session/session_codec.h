// The one encoder and decoder of the session record's 2103-byte image: every field at
// its offset, integers little-endian, reserved bytes and bytes after a string's NUL
// carried through unchanged.
#pragma once
#include "session/session_record.h"

#include <span>

namespace telvora::session {

RecordBytes EncodeSessionRecord(const SessionRecord& r);
SessionRecord DecodeSessionRecord(std::span<const std::uint8_t, kSessionRecordSize> bytes);

// The built-in default record with phoneEntryCount 0.
void LoadDefaultSession(SessionRecord& r);

} // namespace telvora::session
