// The keyboard of the running session, over the program object and the terminal: loads
// the session's key map when the session starts and carries out what keys do on the line
// (bytes and function-key texts on the program's one send road, breaks, releasing
// output held by XOFF). What
// belongs to the window (scrolling, the bar buttons, help, the typed character) is
// returned for the window to do. Nothing here waits for the line.
#pragma once
#include "terminal/keys/keyboard.h"

#include <functional>
#include <string>

namespace telvora::shell {
class Program;
}

namespace telvora::terminal {
class Terminal;
}

namespace telvora::terminal::keys {

class SessionKeyboard {
public:
    SessionKeyboard(shell::Program& program, Terminal& terminal);

    // At session start: the session's `keyMapFile` from the session-file directory, or the
    // built-in map of its `emulation`. A failure shows message 1500 or 1503 with the path
    // and keeps the map loaded before (the built-in one if there was none).
    void loadKeyMap();

    KeyResult press(const KeyEvent& event);
    KeyResult release(const KeyEvent& event);

    Keyboard& keyboard() { return keyboard_; }
    // A session is started, in the terminal state, with no playback: keys go to the line.
    bool online();
    // A session function key that names a macro (wired by the macro interpreter).
    std::function<void(const std::string& macroFile)> runMacro;
    // A macro waiting for a key: true when it takes the character.
    std::function<bool(std::uint8_t)> takeKey;
    // A button of the function-key bar: as the key itself would (its text in control
    // notation with breaks, or its macro), in the terminal state only.
    void pressBarKey(int set, int key);
    bool helpPending = false;

private:
    KeyContext context();
    void carryOut(const KeyResult& r);
    void send(std::string_view bytes);
    void sendFunctionKey(const std::string& text);

    shell::Program& program_;
    Terminal& terminal_;
    Keyboard keyboard_;
    FunctionKeys functionKeys_;
    bool mapLoaded_ = false;
};

} // namespace telvora::terminal::keys
