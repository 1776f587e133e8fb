// Keyboard handling of the terminal: turns key presses and releases into the bytes for
// the line and the other things keys do (scroll the display, hold a break, run a session
// function key, ask for help). It only decides; the caller carries the result out, so
// nothing here waits for the line.
#pragma once
#include "terminal/keys/key_event.h"
#include "terminal/keys/key_map.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace telvora::terminal::keys {

// One function key of the session: a text in control notation sent to the line, or the
// name of a compiled macro to run.
struct FunctionKey {
    bool isMacro = false;
    std::string command;
};
// Entries 0..7 are F2..F9, 8..15 Ctrl+F2..Ctrl+F9.
using FunctionKeys = std::array<FunctionKey, 16>;

struct KeyContext {
    bool online = false;            // a session is started, in the terminal state, with no playback
    bool keypadApplication = false; // ESC = .. ESC >
    bool cursorKeysApplication = false; // CSI ? 1 h .. CSI ? 1 l
    bool helpPending = false;           // ESC is not sent while help is being asked for
    const FunctionKeys* functionKeys = nullptr;
    bool utf8 = false; // characters beyond ASCII are sent as UTF-8
    // A macro waiting for a key; returns true when it takes the character.
    std::function<bool(std::uint8_t)> takeKey;
};

enum class Scroll {
    None,
    PageUp,
    PageDown,
    Bottom,
    Top,
    LineUp,
    LineDown,
    ColumnLeft,
    ColumnRight
};
enum class LineBreak { None, Start, End };

struct KeyResult {
    std::string send;             // bytes for the line (line monitor and local echo too)
    Scroll scroll = Scroll::None; // when the display has the scroll bar for it
    LineBreak lineBreak = LineBreak::None;
    bool releaseXoff = false;    // resume output held by a received XOFF
    int buttonDown = -1;         // function-key bar button 0..7 (F2..F9) to show pressed
    int buttonUp = -1;           // ... to show released
    std::string functionKeyText; // a session function key's text, still in control notation
    std::string macroToRun;      // a session function key's compiled macro
    bool openHelp = false;
    std::optional<std::uint8_t> typed; // the character handled (recorder, typed names)
};

class Keyboard {
public:
    // Takes the map and notes whether F10 has strings, which lets F1 stand for F10.
    void setMap(const KeyMap& map);
    const KeyMap& map() const { return map_; }
    bool f10Mapped() const { return f10Mapped_; }
    bool breakActive() const { return breakActive_; }

    KeyResult press(const KeyEvent& event, const KeyContext& context);
    KeyResult release(const KeyEvent& event, const KeyContext& context);

private:
    // Each returns true when the key's character must not be handled as well.
    bool keyDown(const KeyEvent& event, const KeyContext& context, KeyResult& result);
    bool translate(const KeyEvent& event, const KeyContext& context, KeyResult& result);
    void functionKey(int n, const KeyEvent& event, const KeyContext& context,
                     KeyResult& result) const;
    void character(std::uint8_t c, const KeyContext& context, KeyResult& result) const;
    // A UTF-8 session: a character beyond ASCII is sent as its UTF-8 bytes.
    void unicodeCharacter(const KeyEvent& event, const KeyContext& context,
                          KeyResult& result) const;
    void sendSlot(int k, KeyResult& result) const { result.send += map_.slot(k); }

    KeyMap map_;
    bool f10Mapped_ = false;
    bool latch_ = false; // F2..F9 down and not yet released
    bool breakActive_ = false;
};

} // namespace telvora::terminal::keys
