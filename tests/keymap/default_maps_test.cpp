// Spot checks of the built-in maps: the strings terminals and hosts rely on.
#include "terminal/keys/default_maps.h"

#include <gtest/gtest.h>

namespace telvora::terminal::keys {
namespace {

// Counts slots that are not empty, out of all kSlotCount slots.
int filledSlots(const KeyMap& m) {
    int n = 0;
    for (int k = 0; k < kSlotCount; ++k)
        n += !m.isEmpty(k);
    return n;
}

TEST(BuiltInMaps, NoneHoldsOnlyKeypadEnterTabBackspaceAndDelete) {
    auto m = builtInMap(BuiltInMap::None);
    // 15 + 2 + 2 + 2 = 21 slots; every other slot of the None map must be empty.
    EXPECT_EQ(filledSlots(m), 15 + 2 + 2 + 2); // keypad, both Enters, Tab, Bksp, 2 DELs
    EXPECT_EQ(m.slot(slot::KeypadMinus), "-");
    // Keypad0 + 9 is the slot for keypad 9, so the keypad digit slots must be consecutive.
    EXPECT_EQ(m.slot(slot::Keypad0 + 9), "9");
    // Slot 2 is within the keypad range and empty, since 21 slots in all leave room for only 15
    // keypad entries.
    EXPECT_EQ(m.slot(2), "");
}

// Slots are raw indices, matching those of the .kbd file; "" means the slot must be empty in that
// map.
TEST(BuiltInMaps, SlotsHoldTheirStrings) {
    struct {
        BuiltInMap map;
        int slot;
        std::string bytes;
    } cases[] = {
        {BuiltInMap::Ansi, 21, "\x1bOS"},
        {BuiltInMap::Ansi, 31, "\x1bOM"},
        {BuiltInMap::Ansi, 51, "\x1bOP"},
        {BuiltInMap::Ansi, 32, ""},
        {BuiltInMap::Ansi, 56, ""},
        {BuiltInMap::Ansi, 57, "\x1b[L"},
        {BuiltInMap::Vt102, 0, "\x1bOl"},
        {BuiltInMap::Vt102, 1, "\x1bOM"},
        {BuiltInMap::Vt102, 5, "/"},
        {BuiltInMap::Vt102, 15, "\x1bOy"},
        {BuiltInMap::Vt102, 16, "\x0fM"},
        {BuiltInMap::Vt102, 17, "\r"},
        {BuiltInMap::Vt102, 45, "\x1bOS"},
        {BuiltInMap::Vt102, 46, ""},
        {BuiltInMap::Vt102, 21, ""},
        {BuiltInMap::Vt52, 34, "\x1b?S"},
        {BuiltInMap::Vt52, 35, ""},
        {BuiltInMap::Vt52, 53, "\x1b?p"},
        {BuiltInMap::Vt52, 55, "\x1bH\x1bJ"},
        {BuiltInMap::Vidtex, 56, "\x1bJ"},
        {BuiltInMap::Vidtex, 43, ""},
        {BuiltInMap::Vidtex, 65,
         "\x1b"
         "B"},
    };
    // The map is printed as its number so that a failure shows which table and slot.
    for (const auto& c : cases)
        EXPECT_EQ(builtInMap(c.map).slot(c.slot), c.bytes) << int(c.map) << " slot " << c.slot;
}

} // namespace
} // namespace telvora::terminal::keys
