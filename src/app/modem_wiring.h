// Sessions that dial through a modem, in the main window: the program's modem session
// (core) runs the dialer on the tick; this shows a Phone session's directory (PHONECALL)
// while the modem waits, and closes it when the session stops.
#pragma once
#include "comm/phone_call_dialog.h"
#include "shell/modem_session.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace telvora::shell {
class MainWindow;
} // namespace telvora::shell
namespace telvora::dialogs {
class BuiltDialog;
}

namespace telvora::app {

class ModemWiring : public QObject {
    Q_OBJECT
public:
    explicit ModemWiring(shell::MainWindow& window);
    ~ModemWiring() override;

    shell::ModemSession& session() { return session_; }
    // The open directory of a Phone session, or nullptr.
    dialogs::BuiltDialog* phoneDialog() const;

private:
    void openPhoneDialog();
    void closePhoneDialog();

    shell::MainWindow& window_;
    shell::ModemSession session_;
    std::unique_ptr<comm::PhoneCallDialog> phoneProc_;
    QPointer<dialogs::BuiltDialog> phoneDialog_;
    int stoppedId_ = 0;
};

} // namespace telvora::app
