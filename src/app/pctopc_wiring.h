// PC-to-PC sessions in the main window: when a session of that kind has started, the
// link claims the received stream, logs on with the session's password, and opens the
// file manager over the line; closing the file manager ends the link and the connection.
// The link is fed by the program's one receive road (take), sends through a Link over
// the program's line, and counts time on its own 55 ms timer.
#pragma once
#include "comm/line.h"
#include "pctopc/ui/file_manager_window.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTimer;

namespace telvora::shell {
class MainWindow;
}
namespace telvora::transfer {
class SerialLink;
}

namespace telvora::app {

class PcToPcWiring : public QObject, public comm::LineOwner {
    Q_OBJECT
public:
    // The session type of a PC-to-PC session.
    static constexpr int kSessionType = 2;

    explicit PcToPcWiring(shell::MainWindow& window);
    ~PcToPcWiring() override;

    // Claims the line and logs on. A direct session starts it itself; a session through a
    // modem starts it once the call is made (ModemWiring::onConnected).
    void start();

    bool running() const { return link_ != nullptr; }
    // From the session's start until the logon has ended.
    bool loggingOn() const { return starting_ || loggingOn_; }
    int logonAttempts() const { return logonAttempts_; }
    // Whether a session starting now is a macro's (asked when the link starts): then the
    // link logs on and stays open for the macro's PCTOPC( calls, with no file manager.
    std::function<bool()> macroMode;
    // The logged-on link a macro may use, or nullptr: also while the line hangs up or its
    // carrier is in doubt, when an operation could only wait for a dead line.
    pctopc::HostaroLink* macroLink() const;
    // After every step of the link and when it ends (a macro waiting on it goes on).
    std::function<void()> onLinkStep;
    // The open file manager, or nullptr (tests drive it through its model).
    pctopc::ui::FileManagerWindow* fileManager() const { return manager_; }

    std::size_t take(std::span<const std::uint8_t> bytes) override;
    void lineWritable() override;
    bool wantsWrite() const override;

private:
    void afterStep();
    void loggedOn();
    bool retryLogon();
    void end(bool closeLine);

    shell::MainWindow& window_;
    std::unique_ptr<transfer::SerialLink> line_;
    std::unique_ptr<pctopc::HostaroLink> link_;
    QPointer<pctopc::ui::FileManagerWindow> manager_;
    QTimer* timer_ = nullptr;
    bool loggingOn_ = false;
    bool inMacroMode_ = false;
    bool starting_ = false; // a PC-to-PC session has started; the link is about to
    int logonAttempts_ = 0;
};

} // namespace telvora::app
