// A key as the terminal sees it, free of any toolkit: which key (only keys that have a
// key-map slot or a job of their own are named), the Shift/Ctrl state, and the byte the
// key types as a character, if it types one.
#pragma once
#include <cstdint>
#include <optional>

namespace telvora::terminal::keys {

enum class Key : std::uint8_t {
    Other, // no slot of its own: only its character counts
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PageUp,
    PageDown,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
    Insert,
    Delete,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadStar,
    KeypadPlus,
    KeypadMinus,
    KeypadPeriod,
    KeypadSlash,
    KeypadEnter,
    Enter,
    Tab,
    Backspace,
    Escape,
    Break,
};

struct KeyEvent {
    Key key = Key::Other;
    bool shift = false;
    bool ctrl = false;
    bool autoRepeat = false;
    // The byte the key types (CR for Enter, BS for Backspace, 1 for Ctrl+A, ...).
    std::optional<std::uint8_t> character;
    // A character beyond ASCII the key types, as Unicode (what a UTF-8 session sends).
    char32_t unicode = 0;
};

} // namespace telvora::terminal::keys
