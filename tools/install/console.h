// The console the installer talks to: keys in, one at a time, text out. The terminal
// implementation is TtyConsole; the questions only see this interface.
#pragma once
#include <string_view>

namespace telvora::install {

enum class KeyKind {
    Char,      // a plain character key, in Key::ch
    Enter,     // CR or LF
    Esc,       // a lone Escape
    Backspace, // BS or DEL
    Extended,  // a cursor or function key (an escape sequence); callers skip it
    Closed,    // the input ended or failed
};

struct Key {
    KeyKind kind = KeyKind::Closed;
    char ch = 0;
};

class Console {
public:
    virtual ~Console() = default;
    // Waits for the next key.
    virtual Key readKey() = 0;
    // True when a key can be read without waiting.
    virtual bool keyWaiting() = 0;
    virtual void write(std::string_view text) = 0;
    virtual void clearScreen() = 0;
    // Erases the line the cursor is on and returns the cursor to its start.
    virtual void clearLine() = 0;
};

} // namespace telvora::install
