// The terminal in the main window: the display window in the terminal area, the receive
// path as the default owner of the program's received stream, answers, pastes and typed
// keys sent through the program's one sender, the bell through the window, and the key
// map of the session.
#pragma once
#include "terminal/hooks.h"
#include "terminal/keys/session_keyboard.h"
#include "terminal/receive_feed.h"
#include "terminal/receive_path.h"
#include "terminal/terminal.h"

#include <functional>

#include <QObject>
#include <QPointer>

namespace telvora::shell {
class MainWindow;
}
namespace telvora::terminal::ui {
class TerminalWidget;
}

namespace telvora::app {

class TerminalWiring : public QObject,
                       private terminal::ReplySink,
                       private terminal::TerminalEvents {
    Q_OBJECT
public:
    explicit TerminalWiring(shell::MainWindow& window);
    // The window outlives its wirings: its terminal widget must not outlive the terminal.
    ~TerminalWiring() override;

    terminal::Terminal& terminal() { return terminal_; }
    terminal::ReceivePath& receivePath() { return path_; }
    terminal::ui::TerminalWidget* widget() const { return widget_; }
    // The session record's display, filter and keyboard settings take effect (at session
    // start, and on the program's sessionChanged), without clearing the screen.
    void applySession();
    terminal::keys::SessionKeyboard& keyboard() { return keyboard_; }
    // The cursor left a line by a new line (the macro recorder starts a new block).
    std::function<void()> onLineEnded;
    // The line the cursor left by a new line (printer echo prints it); the host switched
    // printer echo (CSI 5 i, CSI 4 i).
    std::function<void(int line)> onLineCompleted;
    std::function<void(bool on)> onPrinterEcho;

private:
    void reply(std::span<const std::uint8_t> bytes) override;
    void beep() override;
    void lineEnded(int line) override {
        if (onLineEnded) onLineEnded();
        if (onLineCompleted) onLineCompleted(line);
    }
    void printerEcho(bool on) override {
        if (onPrinterEcho) onPrinterEcho(on);
    }
    void sessionStarted();
    void sessionStopped();
    // Takes this wiring's listeners off the program (before the window deletes it).
    void unhook();

    shell::MainWindow& window_;
    terminal::Terminal terminal_;
    terminal::ReceivePath path_{terminal_};
    terminal::keys::SessionKeyboard keyboard_;
    terminal::ReceiveFeed feed_;
    terminal::ui::TerminalWidget* widget_;
    int localListener_ = 0;
    int sessionListener_ = 0;
    int toggleListener_ = 0;
    bool hooked_ = true;
    QPointer<QObject> widgetGuard_; // null once the window has deleted the widget itself
};

} // namespace telvora::app
