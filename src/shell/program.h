// The program object: owns the program-wide state of every subsystem and carries the
// session start and disconnect sequences and the command-bar toggle actions. The Qt
// window drives it (commands, ticks, line readiness) and shows what it says through Host.
// A test builds a fresh program in one line with a fake host and a memory-line opener.
#pragma once
#include "comm/line_sender.h"
#include "platform/port_factory.h"
#include "session/current_session.h"
#include "shell/activity.h"
#include "shell/dispatcher.h"
#include "shell/menu_state.h"
#include "shell/settings.h"
#include "shell/toggles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace telvora::shell {

class Host;

// Message numbers of the connection sequences.
namespace msg {
inline constexpr int NoCarrier = 4005;
inline constexpr int NoPhoneNumber = 4009; // "There is no Telephone Number^   Connect anyway?"
inline constexpr int ConnectedLocally = 4011;
inline constexpr int Blank = 4012;
inline constexpr int StartSession = 4016;
inline constexpr int StopSession = 4017;
inline constexpr int Connecting = 4042;
inline constexpr int Disconnecting = 4052;
} // namespace msg

class Program {
public:
    Program(Host& host, ProgramSettings settings, platform::PortOpener opener = platform::openPort);
    ~Program();

    Host& host() { return host_; }
    ProgramSettings& settings() { return settings_; }
    ActivityState& activity() { return activity_; }
    TickDispatcher& dispatcher() { return dispatcher_; }
    Toggles& toggles() { return toggles_; }
    MenuState& menus() { return menus_; }
    session::CurrentSession& session() { return session_; }
    bool sessionOpen() const { return sessionOpen_; }
    comm::LineSender& sender() { return sender_; }
    platform::SerialPort* port() { return port_.get(); }

    // One 55 ms tick.
    void tick() { dispatcher_.tick(); }
    // The port's descriptor became readable: run the receive path now, not at the tick.
    void lineReady();

    // Makes `record` the current session and applies it (menus, toggles, title).
    void applySession(const session::CurrentSession& opened);
    std::string sessionTitle() const; // "Telvora Terminal Session - NAME"

    // Toggle actions; pressing flips the toggle's on flag when the action succeeds.
    void pressToggle(Toggle t);

    bool startSession();
    void disconnect(int messageId = 0);

    // Bytes to the line, never dropped and never waited for: what the port does not
    // take now is kept and written when it has room.
    void send(std::span<const std::uint8_t> bytes);
    std::size_t unsent() const { return sender_.waiting(); }

    // Who sees received bytes in the terminal state (the terminal's receive path).
    std::function<void(std::span<const std::uint8_t>)> onReceived;
    // Called after the port opened and before data flows (the terminal resets here).
    std::function<void()> onSessionStarted;
    std::function<void()> onSessionStopped;
    // Actions of the toggles other subsystems own (Capture, Macro, Printer): called with
    // the state asked for; the toggle follows only when it returns true.
    std::function<bool(Toggle, bool turnOn)> toggleAction;
    // The line monitor: every byte received and sent, and the line opened or closed.
    enum class LineEvent { Received, Sent, Opened, Closed };
    std::function<void(LineEvent, std::uint8_t)> onLineEvent;

    void status(int messageId, const std::string& extra = {});

private:
    void connectionMade();
    void carrierLost();
    void terminalStep();
    void hangUpStep();
    bool openPort();
    void refreshSessionMenus();

    Host& host_;
    ProgramSettings settings_;
    platform::PortOpener opener_;
    ActivityState activity_;
    TickDispatcher dispatcher_;
    Toggles toggles_;
    MenuState menus_;
    session::CurrentSession session_;
    bool sessionOpen_ = false;
    std::unique_ptr<platform::SerialPort> port_;
    comm::LineSender sender_;
};

} // namespace telvora::shell
