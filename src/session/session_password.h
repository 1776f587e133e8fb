// Password protection of a session file: the body of the record image (bytes 51..2102)
// is XORed word by word with a 16-bit key made from the password. The same routine
// scrambles and unscrambles. Only byte images are ever scrambled, never a SessionRecord.
#pragma once
#include "session/session_record.h"

#include <cstdint>
#include <string_view>

namespace telvora::session {

// The checks compare at most this many characters of a typed password.
inline constexpr std::size_t kPasswordCheckLength = 11;
// The save dialog accepts at most this many.
inline constexpr std::size_t kPasswordMaxLength = 10;

// Sum of the password's characters taken as signed bytes, wrapping at 16 bits.
std::uint16_t SessionPasswordKey(std::string_view password);

// XORs the body with key; after every ninth word (j = 0, 9, 18, ...) the key becomes
// key ^ (key << 1).
void ScrambleBody(RecordBytes& image, std::uint16_t key);

// Scrambles (or unscrambles) the body with the key of the image's own sessionPassword.
void ScrambleSessionBody(RecordBytes& image);

// Unscrambles buffer in place with the key of typed, then compares the stored password
// with typed (case-sensitive, at most 11 characters). On false the buffer is garbage.
bool CheckSessionPassword(RecordBytes& buffer, std::string_view typed);

// The image to store for r: scrambled when r.passwordProtected is 1.
RecordBytes DiskImage(const SessionRecord& r);

} // namespace telvora::session
