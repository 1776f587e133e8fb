// The key map: 68 slots of 10 bytes, each a zero-terminated string of at most 9 bytes
// that one key (with its Shift/Ctrl case) sends. Slot k starts at byte 10 * k.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvora::terminal::keys {

inline constexpr int kSlotCount = 68;
inline constexpr std::size_t kSlotSize = 10;
inline constexpr std::size_t kMapSize = kSlotCount * kSlotSize; // 680
inline constexpr std::size_t kMaxSlotLength = kSlotSize - 1;    // the tenth byte ends it

// First slots of each group; a group's slots follow in the order given.
namespace slot {
inline constexpr int KeypadStar = 0;
inline constexpr int KeypadPlus = 1;
inline constexpr int KeypadMinus = 3; // slot 2 is reserved
inline constexpr int KeypadPeriod = 4;
inline constexpr int KeypadSlash = 5;
inline constexpr int Keypad0 = 6; // keypad 0..9: 6..15
inline constexpr int KeypadEnter = 16;
inline constexpr int Enter = 17;
inline constexpr int Tab = 18;
inline constexpr int Backspace = 19;
inline constexpr int CtrlBackspace = 20; // edited by the remapper, never sent
inline constexpr int ShiftF2 = 21;       // Shift+F2..F12: 21..31
inline constexpr int CtrlF2 = 32;        // Ctrl+F2..F12: 32..42
inline constexpr int F2 = 43;            // F2..F12: 43..53
inline constexpr int CtrlPageUp = 54;    // Ctrl+PgUp, PgDn, End, Home: 54..57
inline constexpr int PageUp = 58;        // PgUp, PgDn, End, Home: 58..61
inline constexpr int Left = 62;          // Left, Up, Right, Down: 62..65
inline constexpr int Insert = 66;
inline constexpr int Delete = 67;
} // namespace slot

class KeyMap {
public:
    using Bytes = std::array<std::uint8_t, kMapSize>;

    KeyMap() : bytes_{} {}
    explicit KeyMap(const Bytes& bytes) : bytes_(bytes) {}

    // The slot's string: its bytes up to the terminator, at most 9 of them. An index out
    // of range reads as an empty slot.
    std::string slot(int k) const;
    bool isEmpty(int k) const { return slot(k).empty(); }

    // Stores s up to its first zero byte, cut to 9 bytes, and clears the rest of the
    // slot, so a neighbouring slot is never touched. An index out of range is ignored.
    void setSlot(int k, std::string_view s);

    const Bytes& bytes() const { return bytes_; }
    bool operator==(const KeyMap&) const = default;

private:
    Bytes bytes_;
};

} // namespace telvora::terminal::keys
