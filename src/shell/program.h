// The program object: owns the program-wide state of every subsystem and carries the
// session start and disconnect sequences and the command-bar toggle actions. The Qt
// window drives it (commands, ticks, line readiness) and shows what it says through Host.
// A test builds a fresh program in one line with a fake host and a memory-line opener.
#pragma once
#include "platform/port_factory.h"
#include "session/session_record.h"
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

struct CurrentSession {
    session::SessionRecord record;
    std::string directory;
    std::string fileName; // empty: untitled
    bool open = false;    // a session was opened (Start is possible)
};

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
    CurrentSession& session() { return session_; }
    platform::SerialPort* port() { return port_.get(); }

    // One 55 ms tick.
    void tick() { dispatcher_.tick(); }
    // The port's descriptor became readable: run the receive path now, not at the tick.
    void lineReady();

    // Makes `record` the current session and applies it (menus, toggles, title).
    void applySession(const session::SessionRecord& record, const std::string& dir,
                      const std::string& fileName);
    std::string sessionTitle() const; // "Telvora Terminal Session - NAME"

    // Toggle actions; pressing flips the toggle's on flag when the action succeeds.
    void pressToggle(Toggle t);

    bool startSession();
    void disconnect(int messageId = 0);

    // Bytes to the line, never dropped and never waited for: what the port does not
    // take now is kept and written when it has room.
    void send(std::span<const std::uint8_t> bytes);
    std::size_t unsent() const { return outQueue_.size(); }

    // Who sees received bytes in the terminal state (the terminal's receive path).
    std::function<void(std::span<const std::uint8_t>)> onReceived;
    // Called after the port opened and before data flows (the terminal resets here).
    std::function<void()> onSessionStarted;
    std::function<void()> onSessionStopped;

    void status(int messageId, const std::string& extra = {});

private:
    void connectionMade();
    void carrierLost();
    void terminalStep();
    void hangUpStep();
    void flushOut();
    bool openPort();
    void refreshSessionMenus();

    Host& host_;
    ProgramSettings settings_;
    platform::PortOpener opener_;
    ActivityState activity_;
    TickDispatcher dispatcher_;
    Toggles toggles_;
    MenuState menus_;
    CurrentSession session_;
    std::unique_ptr<platform::SerialPort> port_;
    std::vector<std::uint8_t> outQueue_;
};

} // namespace telvora::shell
