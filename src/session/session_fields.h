// The table of session record fields: name, offset, size and kind of every byte range of
// the 2103-byte image. It drives the codec (session_codec.cpp) and the name=value form
// used by the tvsession tool (field_text.h).
#pragma once
#include "session/session_record.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telvora::session {

enum class FieldKind {
    Text,   // char[size], NUL-terminated inside the field
    Byte,   // unsigned 8-bit
    Int16,  // signed 16-bit, little-endian
    Word,   // unsigned 16-bit, little-endian
    Bytes,  // byte[size]
    Int16s, // int16[size / 2]
};

// Kinds stored as little-endian 16-bit words.
inline bool IsWordKind(FieldKind k) {
    return k == FieldKind::Int16 || k == FieldKind::Word || k == FieldKind::Int16s;
}

struct FieldInfo {
    std::string name; // "notes", "portSettings[1].xonLim", "fkeys[0][3].label"
    std::size_t offset = 0;
    std::size_t size = 0;
    FieldKind kind = FieldKind::Byte;
    bool secret = false;   // shown as *** unless asked for
    int min = 0, max = -1; // the values that mean something, when max >= min
    int index = 0;         // port block or function key the row belongs to
    void* (*member)(SessionRecord&, int index) = nullptr;

    void* storage(SessionRecord& r) const { return member(r, index); }
    // Read-only view of the same member; member() never writes.
    const void* storage(const SessionRecord& r) const {
        return member(const_cast<SessionRecord&>(r), index);
    }
    bool hasRange() const { return max >= min; }
};

// Every field in offset order; together they cover bytes 0..2102 with no gap.
std::span<const FieldInfo> SessionFields();

// The field of that name, or nullptr.
const FieldInfo* FindSessionField(std::string_view name);

} // namespace telvora::session
