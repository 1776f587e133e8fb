// Routes the display window's key events to the session keyboard: installed as an event
// filter on the terminal's view, it takes key presses (so the view's own simple mapping
// never runs), passes key releases on, and leaves copy and paste keys and Alt
// combinations to the window and its menus. A view that is a scroll area is scrolled by
// the keys that scroll; what else the window must do (the function-key bar, the typed
// character) comes back through onResult.
//
//   keys::SessionKeyboard keyboard(program, terminal);
//   program.sessionStarted.add([&] { ...; keyboard.loadKeyMap(); });
//   auto* filter = new keys::KeyboardFilter(keyboard, window);
//   terminalWidget->view()->installEventFilter(filter);
//   filter->onResult = [&](const keys::KeyResult& r) { bar buttons, typed names ... };
#pragma once
#include "terminal/keys/session_keyboard.h"

#include <QObject>

#include <functional>

class QKeyEvent;

namespace telvora::terminal::keys {

class KeyboardFilter : public QObject {
    Q_OBJECT
public:
    KeyboardFilter(SessionKeyboard& keyboard, QObject* parent = nullptr);

    std::function<void(const KeyResult&)> onResult;

    // Copy and paste keys the display window handles itself.
    static bool isClipboardKey(const QKeyEvent& e);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SessionKeyboard& keyboard_;
};

} // namespace telvora::terminal::keys
