// Record image <-> struct, driven by the field table.
#include "session/session_codec.h"

#include "session/session_fields.h"

#include <cstring>

namespace telvora::session {
namespace {

// Low byte first: 0x1234 is stored as 0x34, 0x12.
void PutWord(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t GetWord(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Byte and text fields are copied raw for their full size, including any bytes after a NUL. 16-bit
// fields are written element by element, so the image is little-endian whatever the host's byte
// order.
void EncodeField(const FieldInfo& f, const void* from, std::uint8_t* to) {
    if (!IsWordKind(f.kind)) {
        std::memcpy(to, from, f.size);
        return;
    }
    const auto* words = static_cast<const std::uint16_t*>(from);
    for (std::size_t i = 0; i < f.size / 2; ++i)
        PutWord(to + 2 * i, words[i]);
}

void DecodeField(const FieldInfo& f, const std::uint8_t* from, void* to) {
    if (!IsWordKind(f.kind)) {
        std::memcpy(to, from, f.size);
        return;
    }
    auto* words = static_cast<std::uint16_t*>(to);
    for (std::size_t i = 0; i < f.size / 2; ++i)
        words[i] = GetWord(from + 2 * i);
}

} // namespace

RecordBytes EncodeSessionRecord(const SessionRecord& r) {
    // The image starts zeroed, so any offset no field in the table covers stays zero.
    RecordBytes out{};
    for (const FieldInfo& f : SessionFields())
        EncodeField(f, f.storage(r), out.data() + f.offset);
    return out;
}

SessionRecord DecodeSessionRecord(std::span<const std::uint8_t, kSessionRecordSize> bytes) {
    SessionRecord r;
    for (const FieldInfo& f : SessionFields())
        DecodeField(f, bytes.data() + f.offset, f.storage(r));
    return r;
}

void LoadDefaultSession(SessionRecord& r) {
    // Assigns a default-constructed record, then forces the phone entry count to 0.
    r = SessionRecord{};
    r.phoneEntryCount = 0;
}

} // namespace telvora::session
