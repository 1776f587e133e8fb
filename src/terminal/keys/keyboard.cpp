// Key translation: key-down sends the strings of the keys that have slots, the character
// that a key types is sent after it unless key-down already sent the key, and key-up runs
// the session's function keys and ends a held break.
#include "terminal/keys/keyboard.h"

#include "platform/charset.h"

namespace telvora::terminal::keys {

namespace {

int index(Key k, Key first) {
    return static_cast<int>(k) - static_cast<int>(first);
}
bool between(Key k, Key first, Key last) {
    return k >= first && k <= last;
}
// 0..7 for F2..F9, -1 for any other key.
int sessionKeyIndex(Key k) {
    return between(k, Key::F2, Key::F9) ? index(k, Key::F2) : -1;
}

Scroll scrollFor(const KeyEvent& e) {
    if (e.ctrl) {
        if (e.key == Key::Left) return Scroll::ColumnLeft;
        if (e.key == Key::Right) return Scroll::ColumnRight;
        return Scroll::None;
    }
    switch (e.key) {
    case Key::PageUp: return Scroll::PageUp;
    case Key::PageDown: return Scroll::PageDown;
    case Key::End: return Scroll::Bottom;
    case Key::Home: return Scroll::Top;
    case Key::Up: return Scroll::LineUp;
    case Key::Down: return Scroll::LineDown;
    default: return Scroll::None;
    }
}

bool defined(const KeyContext& c, int entry) {
    return c.functionKeys && !(*c.functionKeys)[static_cast<std::size_t>(entry)].command.empty();
}

// The slot of keypad *, +, -, ., / (slot 2 between + and - is reserved).
int keypadSymbolSlot(Key k) {
    switch (k) {
    case Key::KeypadStar: return slot::KeypadStar;
    case Key::KeypadPlus: return slot::KeypadPlus;
    case Key::KeypadMinus: return slot::KeypadMinus;
    case Key::KeypadPeriod: return slot::KeypadPeriod;
    default: return slot::KeypadSlash;
    }
}

} // namespace

void Keyboard::setMap(const KeyMap& map) {
    map_ = map;
    f10Mapped_ = !map.isEmpty(slot::ShiftF2 + 8) || !map.isEmpty(slot::CtrlF2 + 8) ||
                 !map.isEmpty(slot::F2 + 8);
}

KeyResult Keyboard::press(const KeyEvent& event, const KeyContext& context) {
    KeyResult result;
    if (keyDown(event, context, result)) return result;
    if (context.utf8 && event.unicode >= 0x80)
        unicodeCharacter(event, context, result);
    else if (event.character)
        character(*event.character, context, result);
    return result;
}

void Keyboard::unicodeCharacter(const KeyEvent& e, const KeyContext& c, KeyResult& r) const {
    if (e.character) {
        if (c.takeKey && c.takeKey(*e.character)) return;
        r.typed = e.character;
    }
    if (c.online) platform::appendUtf8(r.send, e.unicode);
}

bool Keyboard::keyDown(const KeyEvent& e, const KeyContext& c, KeyResult& r) {
    if (int n = sessionKeyIndex(e.key); n >= 0 && !e.autoRepeat && !latch_) {
        latch_ = true;
        r.buttonDown = n;
    }
    r.scroll = scrollFor(e);
    return c.online && translate(e, c, r);
}

bool Keyboard::translate(const KeyEvent& e, const KeyContext& c, KeyResult& r) {
    const Key k = e.key;
    if (k == Key::Break) {
        if (e.ctrl && e.shift && !breakActive_) {
            breakActive_ = true;
            r.lineBreak = LineBreak::Start;
        }
    } else if (k == Key::F1) {
        if (f10Mapped_) functionKey(8, e, c, r);
    } else if (between(k, Key::F2, Key::F12)) {
        functionKey(index(k, Key::F2), e, c, r);
    } else if (between(k, Key::PageUp, Key::Home)) {
        sendSlot((e.ctrl ? slot::CtrlPageUp : slot::PageUp) + index(k, Key::PageUp), r);
    } else if (between(k, Key::Left, Key::Down)) {
        static constexpr const char* application[] = {"\x1bOD", "\x1bOA", "\x1bOC", "\x1bOB"};
        int i = index(k, Key::Left);
        if (e.ctrl) return false;
        if (c.cursorKeysApplication)
            r.send += application[i];
        else
            sendSlot(slot::Left + i, r);
    } else if (k == Key::Insert || k == Key::Delete) {
        sendSlot(k == Key::Insert ? slot::Insert : slot::Delete, r);
    } else if (between(k, Key::Keypad0, Key::Keypad9)) {
        // In numeric mode the digit goes out as the character it types.
        if (!c.keypadApplication) return false;
        sendSlot(slot::Keypad0 + index(k, Key::Keypad0), r);
        return true;
    } else if (between(k, Key::KeypadStar, Key::KeypadSlash)) {
        sendSlot(keypadSymbolSlot(k), r);
        return true;
    } else if (k == Key::Escape && e.shift) {
        r.releaseXoff = true;
        return true;
    }
    return false;
}

// n = 0..10 for F2..F12 (8 is F10). A session function key defined for F2..F9 sends
// nothing on key-down: its text goes out when the key is released.
void Keyboard::functionKey(int n, const KeyEvent& e, const KeyContext& c, KeyResult& r) const {
    if (e.shift) {
        sendSlot(slot::ShiftF2 + n, r);
    } else if (e.ctrl) {
        if (n >= 8 || !defined(c, 8 + n)) sendSlot(slot::CtrlF2 + n, r);
    } else if (n >= 8 || !defined(c, n)) {
        sendSlot(slot::F2 + n, r);
    }
}

void Keyboard::character(std::uint8_t ch, const KeyContext& c, KeyResult& r) const {
    if (c.takeKey && c.takeKey(ch)) return;
    r.typed = ch;
    if (!c.online) return;
    switch (ch) {
    case '\b': sendSlot(slot::Backspace, r); break;
    case '\t': sendSlot(slot::Tab, r); break;
    case '\r': sendSlot(slot::Enter, r); break;
    case 0x1b:
        if (!c.helpPending) r.send += '\x1b';
        break;
    default: r.send += static_cast<char>(ch); break;
    }
}

KeyResult Keyboard::release(const KeyEvent& e, const KeyContext& c) {
    KeyResult r;
    latch_ = false;
    if (int n = sessionKeyIndex(e.key); n >= 0) {
        r.buttonUp = n;
        // With Shift the key already sent its Shift string from the map on key-down.
        if (c.functionKeys && !e.shift) {
            const auto& key = (*c.functionKeys)[static_cast<std::size_t>(e.ctrl ? 8 + n : n)];
            if (key.command.empty()) {
                // an undefined key does nothing
            } else if (key.isMacro) {
                r.macroToRun = key.command;
            } else if (c.online) {
                r.functionKeyText = key.command;
            }
        }
    }
    if (e.key == Key::F1 && !(c.online && f10Mapped_)) r.openHelp = true;
    if (e.key != Key::Break && breakActive_) {
        breakActive_ = false;
        r.lineBreak = LineBreak::End;
    }
    return r;
}

} // namespace telvora::terminal::keys
