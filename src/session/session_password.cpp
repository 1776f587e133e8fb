// Session file scrambling.
#include "session/session_password.h"

#include "session/session_codec.h"

namespace telvora::session {
namespace {

constexpr std::size_t kPasswordOffset = 51;
constexpr std::size_t kPasswordSize = 12;

// Reads bytes 51..62 as they are at the call, up to the first NUL or 12 bytes.
std::string_view StoredPassword(const RecordBytes& image) {
    const char* p = reinterpret_cast<const char*>(image.data() + kPasswordOffset);
    std::size_t n = 0;
    while (n < kPasswordSize && p[n] != '\0')
        ++n;
    return std::string_view(p, n);
}

} // namespace

std::uint16_t SessionPasswordKey(std::string_view password) {
    std::uint16_t key = 0;
    // Characters above 127 count as negative, so they lower the key; for example "ab" gives 97 +
    // 98 = 195.
    for (char c : password)
        key = static_cast<std::uint16_t>(key + static_cast<std::int8_t>(c));
    return key;
}

void ScrambleBody(RecordBytes& image, std::uint16_t key) {
    // The body is 2052 bytes, so it is 1026 whole words and every byte from 51 on is XORed.
    for (std::size_t j = 0; kScrambledStart + 2 * j + 1 < kSessionRecordSize; ++j) {
        image[kScrambledStart + 2 * j] ^= static_cast<std::uint8_t>(key & 0xFF);
        image[kScrambledStart + 2 * j + 1] ^= static_cast<std::uint8_t>(key >> 8);
        // j % 9 == 0 is already true for j = 0, so the key changes right after the first word.
        if (j % 9 == 0) key = static_cast<std::uint16_t>(key ^ (key << 1));
    }
}

void ScrambleSessionBody(RecordBytes& image) {
    // The key comes from the password bytes as they are now, so the image must hold the plain
    // password, as it does right after encoding in DiskImage.
    ScrambleBody(image, SessionPasswordKey(StoredPassword(image)));
}

bool CheckSessionPassword(RecordBytes& buffer, std::string_view typed) {
    typed = typed.substr(0, kPasswordCheckLength);
    ScrambleBody(buffer, SessionPasswordKey(typed));
    // On a mismatch the buffer stays XORed with the wrong key, so callers must read the file again
    // before trying another password.
    return StoredPassword(buffer).substr(0, kPasswordCheckLength) == typed;
}

RecordBytes DiskImage(const SessionRecord& r) {
    RecordBytes image = EncodeSessionRecord(r);
    // Only the value 1 scrambles; any other value stores the plain image.
    if (r.passwordProtected == 1) ScrambleSessionBody(image);
    return image;
}

} // namespace telvora::session
