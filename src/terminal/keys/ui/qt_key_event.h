// Qt key events as the terminal's keys. Keypad keys are told apart by Qt's keypad
// modifier; keys without a slot of their own carry only the character they type.
#pragma once
#include "terminal/keys/key_event.h"

#include <optional>

class QKeyEvent;

namespace telvora::terminal::keys {

// The key and the byte it types: control bytes for Ctrl with a letter or one of @ [ \ ] ^ _
// or Space, Windows-1252 for the text Qt gives; nothing for Alt combinations, which
// belong to the menus. Callers skip the auto-repeated releases Qt sends while a key is
// held down (QKeyEvent::isAutoRepeat on a release).
KeyEvent keyEventFromQt(const QKeyEvent& event);

} // namespace telvora::terminal::keys
