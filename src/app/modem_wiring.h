// Sessions that dial through a modem, in the main window: the dialer runs in the modem
// states of the tick (start-up commands, dial or answer, redial, hang-up), speaks to the
// line through the program's one sender and one receive road, shows its texts on the
// status line and its failures in message boxes, and hands the line to the terminal at
// CONNECT. A Phone session shows its directory (PHONECALL) while the modem waits.
#pragma once
#include "comm/modem_dialer.h"
#include "comm/phone_call_dialog.h"
#include "platform/port_factory.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

namespace telvora::shell {
class MainWindow;
class Program;
} // namespace telvora::shell
namespace telvora::dialogs {
class BuiltDialog;
}

namespace telvora::app {

class ModemWiring : public QObject, public comm::DialerHost {
    Q_OBJECT
public:
    explicit ModemWiring(shell::MainWindow& window);
    ~ModemWiring() override;

    // The dialer of the session running now (or of the last one), or nullptr.
    comm::ModemDialer* dialer() { return dialer_.get(); }
    // The open directory of a Phone session, or nullptr.
    dialogs::BuiltDialog* phoneDialog() const;

    // After the modem has connected and the line is the session's: what needs the line
    // to itself (a PC-to-PC link) starts here, not while the dialer still speaks on it.
    std::function<void()> onConnected;

    // DialerHost
    void sendToLine(std::span<const std::uint8_t> bytes) override;
    void status(int messageId, const std::string& extra) override;
    void message(int messageId) override;
    void setLineSpeed(int baud) override;
    bool claimLine(comm::LineOwner* owner) override;
    void releaseLine(comm::LineOwner* owner, std::span<const std::uint8_t> leftover) override;
    void connected(int speed) override;
    void disconnect(int messageId) override;
    void phoneIdle() override;

private:
    bool begin();
    void hangUp();
    void step();
    void follow();
    void openPhoneDialog();
    void closePhoneDialog();

    shell::MainWindow& window_;
    shell::Program& program_;
    std::unique_ptr<comm::ModemDialer> dialer_;
    std::unique_ptr<comm::PhoneCallDialog> phoneProc_;
    QPointer<dialogs::BuiltDialog> phoneDialog_;
};

} // namespace telvora::app
