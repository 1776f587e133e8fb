// Slot contents of the built-in key maps. The function-key strings follow the DEC
// keypad and VT52 conventions (ESC O x, ESC ? x); the editing keys send ANSI
// (ECMA-48) or VT52 cursor and erase sequences.
#include "terminal/keys/default_maps.h"

#include <initializer_list>
#include <utility>

namespace telvora::terminal::keys {

namespace {

using Entries = std::initializer_list<std::pair<int, std::string_view>>;

void put(KeyMap& map, Entries entries) {
    for (const auto& [k, s] : entries)
        map.setSlot(k, s);
}

// Keypad characters, Enter, Tab, Backspace and Delete: the same in every map but VT-102.
void putCommon(KeyMap& map) {
    put(map, {{slot::KeypadStar, "*"},
              {slot::KeypadPlus, "+"},
              {slot::KeypadMinus, "-"},
              {slot::KeypadPeriod, "."},
              {slot::KeypadSlash, "/"},
              {slot::KeypadEnter, "\r"},
              {slot::Enter, "\r"},
              {slot::Tab, "\t"},
              {slot::Backspace, "\b"},
              {slot::CtrlBackspace, "\x7f"},
              {slot::Delete, "\x7f"}});
    for (int d = 0; d < 10; ++d)
        map.setSlot(slot::Keypad0 + d, std::string(1, static_cast<char>('0' + d)));
}

// VT100/VT102 application keypad: PF-style ESC O sequences for the keypad keys.
void putDecKeypad(KeyMap& map) {
    put(map, {{slot::KeypadStar, "\x1bOl"},
              {slot::KeypadPlus, "\x1bOM"},
              {slot::KeypadMinus, "\x1bOm"},
              {slot::KeypadPeriod, "\x1bOn"},
              {slot::KeypadEnter, "\x0fM"}}); // never sent: both Enter keys send slot 17
    for (int d = 0; d < 10; ++d)
        map.setSlot(slot::Keypad0 + d, std::string("\x1bO") + static_cast<char>('p' + d));
}

void putAnsiEditing(KeyMap& map) {
    put(map, {{slot::CtrlPageUp, "\x1b[M"},
              {slot::CtrlPageUp + 1, "\x1b[H\x1b[2J"},
              {slot::CtrlPageUp + 3, "\x1b[L"},
              {slot::PageUp + 2, "\x1b[K"},
              {slot::PageUp + 3, "\x1b[H"},
              {slot::Left, "\x1b[D"},
              {slot::Left + 1, "\x1b[A"},
              {slot::Left + 2, "\x1b[C"},
              {slot::Left + 3, "\x1b[B"}});
}

void putVt52Editing(KeyMap& map) {
    put(map, {{slot::CtrlPageUp, "\x1b[M"},
              {slot::CtrlPageUp + 1, "\x1bH\x1bJ"},
              {slot::CtrlPageUp + 2, "\x1bJ"},
              {slot::PageUp + 2, "\x1bK"},
              {slot::PageUp + 3, "\x1bH"},
              {slot::Left, "\x1b"
                           "D"},
              {slot::Left + 1, "\x1b"
                               "A"},
              {slot::Left + 2, "\x1b"
                               "C"},
              {slot::Left + 3, "\x1b"
                               "B"}});
}

// Eleven strings for F2..F12 (or their Shift/Ctrl case) starting at slot first.
void putFunctionKeys(KeyMap& map, int first, std::initializer_list<std::string_view> strings) {
    int k = first;
    for (auto s : strings)
        map.setSlot(k++, s);
}

void putAnsiFunctionKeys(KeyMap& map) {
    putFunctionKeys(map, slot::ShiftF2,
                    {"\x1bOS", "\x1bOy", "\x1bOm", "\x1bOv", "\x1bOl", "\x1bOs", "\x1bOM", "\x1bOn",
                     "\x1bOR", "\x1bOn", "\x1bOM"});
    putFunctionKeys(map, slot::F2,
                    {"\x1bOQ", "\x1bOw", "\x1bOx", "\x1bOt", "\x1bOu", "\x1bOq", "\x1bOr", "\x1bOp",
                     "\x1bOP", "\x1bOp", "\x1bOP"});
}

void putVt52FunctionKeys(KeyMap& map) {
    putFunctionKeys(map, slot::ShiftF2,
                    {"\x1bS", "\x1b?y", "\x1b?m", "\x1b?v", "\x1b?l", "\x1b?s", "\x1b?M", "\x1b?n",
                     "\x1bR", "\x1b?n", "\x1b?M"});
    putFunctionKeys(map, slot::CtrlF2,
                    {"\x1b?Q", "\x1b?R", "\x1b?S", "", "", "", "", "", "\x1b?P", "", ""});
    putFunctionKeys(map, slot::F2,
                    {"\x1bQ", "\x1b?w", "\x1b?x", "\x1b?t", "\x1b?u", "\x1b?q", "\x1b?r", "\x1b?p",
                     "\x1bP", "\x1b?p", "\x1b?p"});
}

} // namespace

KeyMap builtInMap(BuiltInMap which) {
    KeyMap map;
    putCommon(map);
    switch (which) {
    case BuiltInMap::None: break;
    case BuiltInMap::Ansi:
        putAnsiFunctionKeys(map);
        putAnsiEditing(map);
        break;
    case BuiltInMap::Vt102:
        putDecKeypad(map);
        putAnsiEditing(map);
        // PF1..PF4 on F10, F2, F3, F4.
        put(map, {{slot::F2, "\x1bOQ"},
                  {slot::F2 + 1, "\x1bOR"},
                  {slot::F2 + 2, "\x1bOS"},
                  {slot::F2 + 8, "\x1bOP"}});
        break;
    case BuiltInMap::Vt52:
        putVt52FunctionKeys(map);
        putVt52Editing(map);
        break;
    case BuiltInMap::Vidtex: putVt52Editing(map); break;
    }
    return map;
}

BuiltInMap builtInMapForEmulation(int emulation) {
    switch (emulation) {
    case 2: return BuiltInMap::None;
    case 3: return BuiltInMap::Vidtex;
    case 4: return BuiltInMap::Vt102;
    case 5: return BuiltInMap::Vt52;
    default: return BuiltInMap::Ansi; // 0 Ansi, 1 Ansi-BBS, and anything out of range
    }
}

} // namespace telvora::terminal::keys
