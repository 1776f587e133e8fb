// Mapping of Qt key codes onto the terminal's keys.
#include "terminal/keys/ui/qt_key_event.h"

#include "platform/charset.h"

#include <QKeyEvent>

namespace telvora::terminal::keys {

namespace {

// Used only for events carrying the keypad modifier. A keypad code not listed here returns Other,
// so namedKey then handles it, as for navigation keys with Num Lock off.
Key keypadKey(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad0) + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk: return Key::KeypadStar;
    case Qt::Key_Plus: return Key::KeypadPlus;
    case Qt::Key_Minus: return Key::KeypadMinus;
    case Qt::Key_Period:
    case Qt::Key_Comma: return Key::KeypadPeriod; // the decimal key of some layouts
    case Qt::Key_Slash: return Key::KeypadSlash;
    case Qt::Key_Enter:
    // Return reported with the keypad modifier is also taken as keypad Enter.
    case Qt::Key_Return: return Key::KeypadEnter;
    default: return Key::Other;
    }
}

// Keys with the same meaning on the main block and on the keypad without Num Lock.
Key namedKey(int qtKey) {
    // Relies on Qt::Key_F1..Key_F12 being consecutive like Key::F1..F12. For example, Key_F5 is F1
    // + 4, which is F5.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_PageUp: return Key::PageUp;
    case Qt::Key_PageDown: return Key::PageDown;
    case Qt::Key_End: return Key::End;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Insert: return Key::Insert;
    case Qt::Key_Delete: return Key::Delete;
    case Qt::Key_Return: return Key::Enter;
    // Key_Enter becomes keypad Enter even without the keypad modifier.
    case Qt::Key_Enter: return Key::KeypadEnter;
    case Qt::Key_Tab:
    // Backtab, reported for Shift+Tab, still maps to Tab, so the Tab slot is used.
    case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Backspace: return Key::Backspace;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Pause:
    case Qt::Key_Cancel: return Key::Break;
    default: return Key::Other;
    }
}

// Ctrl with a letter or @ [ \ ] ^ _ types the ASCII control byte (ECMA-48 C0 set).
std::optional<std::uint8_t> controlByte(int qtKey) {
    // Qt letter codes run A..Z in order, so Ctrl+A gives 1 and Ctrl+C gives 3.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::uint8_t>(qtKey - Qt::Key_A + 1);
    switch (qtKey) {
    case Qt::Key_At:
    case Qt::Key_Space:
    // Ctrl+Space and Ctrl+2 also give NUL, Ctrl+6 gives 0x1e and Ctrl+minus gives 0x1f.
    case Qt::Key_2: return 0;
    case Qt::Key_BracketLeft: return 0x1b;
    case Qt::Key_Backslash: return 0x1c;
    case Qt::Key_BracketRight: return 0x1d;
    case Qt::Key_AsciiCircum:
    case Qt::Key_6: return 0x1e;
    case Qt::Key_Underscore:
    case Qt::Key_Minus: return 0x1f;
    default: return std::nullopt;
    }
}

std::optional<std::uint8_t> fromText(const QString& text) {
    const auto ucs4 = text.toUcs4();
    // Only the first code point of the text counts. Empty text gives no character.
    return ucs4.isEmpty() ? std::nullopt : platform::unicodeToWindows1252(ucs4.front());
}

// What a keypad digit or symbol types in numeric mode.
std::optional<std::uint8_t> keypadCharacter(Key key, const QString& text) {
    // A character from Qt's text wins; the fixed table covers keypad events with empty text.
    if (auto c = fromText(text)) return c;
    static constexpr char symbols[] = "*+-./";
    // Reached only for Keypad0..KeypadSlash. The keys from KeypadStar on follow the order of
    // "*+-./". For example, KeypadMinus is index 2, which gives '-'.
    if (key >= Key::KeypadStar)
        return symbols[static_cast<int>(key) - static_cast<int>(Key::KeypadStar)];
    return static_cast<std::uint8_t>('0' + static_cast<int>(key) - static_cast<int>(Key::Keypad0));
}

std::optional<std::uint8_t> characterOf(Key key, int qtKey, bool ctrl, const QString& text) {
    switch (key) {
    case Key::Enter:
    case Key::KeypadEnter: return '\r';
    case Key::Tab: return '\t';
    // Ctrl+Backspace types DEL (0x7f) instead of BS.
    case Key::Backspace: return ctrl ? 0x7f : '\b';
    case Key::Escape: return 0x1b;
    case Key::Other: break;
    default:
        if (key >= Key::Keypad0 && key <= Key::KeypadSlash) return keypadCharacter(key, text);
        return std::nullopt; // function, cursor and editing keys type nothing
    }
    // With Ctrl, a key in the control-byte table types that byte whatever text Qt gives. Other
    // Ctrl keys fall back to the text.
    if (ctrl)
        if (auto c = controlByte(qtKey)) return c;
    return fromText(text);
}

} // namespace

KeyEvent keyEventFromQt(const QKeyEvent& event) {
    const auto mods = event.modifiers();
    const int qtKey = event.key();
    KeyEvent e;
    e.shift = mods.testFlag(Qt::ShiftModifier);
    e.ctrl = mods.testFlag(Qt::ControlModifier);
    e.autoRepeat = event.isAutoRepeat();
    // An Alt event keeps key Other, no character and no unicode, so the keyboard sends nothing for
    // it.
    if (mods.testFlag(Qt::AltModifier)) return e;
    // The keypad mapping is tried first; a keypad code it does not know falls back to namedKey.
    if (mods.testFlag(Qt::KeypadModifier)) e.key = keypadKey(qtKey);
    if (e.key == Key::Other) e.key = namedKey(qtKey);
    // Only presses carry a character; a release is judged by key and modifiers alone.
    if (event.type() == QEvent::KeyPress)
        e.character = characterOf(e.key, qtKey, e.ctrl, event.text());
    // Set only for keys with no slot, without Ctrl, and for code points from 0x80 up. In a UTF-8
    // session, Keyboard::press then sends this instead of the byte in character.
    if (const auto ucs4 = event.text().toUcs4();
        e.key == Key::Other && !e.ctrl && !ucs4.isEmpty() && ucs4.front() >= 0x80)
        e.unicode = ucs4.front();
    return e;
}

} // namespace telvora::terminal::keys
