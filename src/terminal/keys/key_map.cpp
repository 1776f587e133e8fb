// Slot access of the key map, bounded to the slot's 10 bytes.
#include "terminal/keys/key_map.h"

#include <algorithm>

namespace telvora::terminal::keys {

namespace {
bool inRange(int k) {
    return k >= 0 && k < kSlotCount;
}
} // namespace

// The terminator is searched for only in the slot's first 9 bytes, so a slot whose 9 bytes are all
// nonzero still ends before its tenth byte. For example, slot 3 is read from bytes 30..38 at most.
std::string KeyMap::slot(int k) const {
    if (!inRange(k)) return {};
    const auto* first = bytes_.data() + kSlotSize * static_cast<std::size_t>(k);
    const auto* last = std::find(first, first + kMaxSlotLength, std::uint8_t{0});
    return std::string(first, last);
}

void KeyMap::setSlot(int k, std::string_view s) {
    if (!inRange(k)) return;
    // find gives npos when s has no zero byte, so min keeps kMaxSlotLength. For example, "AB\0C"
    // is stored as "AB" and a 12-byte string is stored as its first 9 bytes.
    s = s.substr(0, std::min(s.find('\0'), kMaxSlotLength));
    auto* first = bytes_.data() + kSlotSize * static_cast<std::size_t>(k);
    // Clearing all 10 bytes first writes the terminator and wipes the tail of a longer string
    // stored there before.
    std::fill(first, first + kSlotSize, std::uint8_t{0});
    std::copy(s.begin(), s.end(), first);
}

} // namespace telvora::terminal::keys
