// The terminal in the main window: the display window in the terminal area, the receive
// path fed by the program's line, answers and typed keys sent through the program's
// non-blocking sender, and the key map of the session.
#pragma once
#include "terminal/hooks.h"
#include "terminal/keys/session_keyboard.h"
#include "terminal/receive_path.h"
#include "terminal/terminal.h"

#include <QObject>
#include <QPointer>

class QSocketNotifier;

namespace telvora::shell {
class MainWindow;
}
namespace telvora::terminal::ui {
class TerminalWidget;
}

namespace telvora::app {

class TerminalWiring : public QObject, private terminal::ReplySink {
    Q_OBJECT
public:
    explicit TerminalWiring(shell::MainWindow& window);

    terminal::Terminal& terminal() { return terminal_; }
    terminal::ReceivePath& receivePath() { return path_; }
    terminal::ui::TerminalWidget* widget() const { return widget_; }

private:
    void reply(std::span<const std::uint8_t> bytes) override;
    void sessionStarted();
    void sessionStopped();
    void received(std::span<const std::uint8_t> bytes);
    void sendText(const std::string& bytes);

    shell::MainWindow& window_;
    terminal::Terminal terminal_;
    terminal::ReceivePath path_{terminal_};
    terminal::keys::SessionKeyboard keyboard_;
    terminal::ui::TerminalWidget* widget_;
    QPointer<QSocketNotifier> notifier_;
};

} // namespace telvora::app
