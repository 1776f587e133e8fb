// Sessions that reach their remote through a modem: the program's dialer runs in the
// modem states of the tick dispatcher (start-up commands, dial or answer, redial,
// hang-up), speaks to the line through the program's one sender and one receive road,
// shows its texts on the status line and its failures in message boxes, and hands the
// line to the terminal at CONNECT. A Phone session's directory (a window) drives it
// through dialPhone, releaseCall and exitPhone.
#pragma once
#include "comm/modem_dialer.h"
#include "shell/events.h"

#include <memory>
#include <string>

namespace telvora::shell {

class Program;

class ModemSession : public comm::DialerHost {
public:
    explicit ModemSession(Program& program);
    ~ModemSession() override;
    ModemSession(const ModemSession&) = delete;
    ModemSession& operator=(const ModemSession&) = delete;

    // The dialer of the session running now (or of the last one), or nullptr.
    comm::ModemDialer* dialer() { return dialer_.get(); }

    // A Phone session has begun: its directory opens.
    Events<> phoneSessionBegun;
    // A Phone session's modem waits for a number again ("&Dial" on, "&Release Line" off).
    Events<> phoneIdleAgain;
    // The Phone session's directory: whether a number may be dialed now, dial it, let the
    // handset keep the call, leave the session.
    bool readyToDial() const;
    void dialPhone(const std::string& number);
    void releaseCall();
    void exitPhone();

    // comm::DialerHost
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

    Program& program_;
    std::unique_ptr<comm::ModemDialer> dialer_;
};

} // namespace telvora::shell
