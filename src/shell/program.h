// The program object: owns the program-wide state of every subsystem and carries the
// session start and disconnect sequences and the command-bar toggle actions. The Qt
// window drives it (commands, ticks, line readiness) and shows what it says through Host.
// A test builds a fresh program in one line with a fake host and a memory-line opener.
#pragma once
#include "base/host.h"
#include "base/toggles.h"
#include "comm/control_notation.h"
#include "comm/line.h"
#include "comm/line_sender.h"
#include "comm/receive_service.h"
#include "platform/port_factory.h"
#include "session/current_session.h"
#include "shell/activity.h"
#include "shell/dispatcher.h"
#include "shell/events.h"
#include "shell/menu_state.h"
#include "shell/settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace telvora::shell {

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
    Program(base::Host& host, ProgramSettings settings,
            platform::PortOpener opener = platform::openPort);
    ~Program();

    base::Host& host() { return host_; }
    ProgramSettings& settings() { return settings_; }
    ActivityState& activity() { return activity_; }
    TickDispatcher& dispatcher() { return dispatcher_; }
    base::Toggles& toggles() { return toggles_; }
    MenuState& menus() { return menus_; }
    session::CurrentSession& session() { return session_; }
    bool sessionOpen() const { return sessionOpen_; }
    comm::LineSender& sender() { return sender_; }
    // The open line (the port behind the line monitor's tap), or nullptr.
    comm::Line* line() { return line_.get(); }
    platform::SerialPort* port() { return line_.get(); }

    // One 55 ms tick: the dispatcher's step, then the line.
    void tick();

    // --- the one road from the line and the one road to it ---
    // The line has data or room (its descriptor, or the tick): received bytes go to the
    // stream's owner, waiting output goes out, a claimant sends what it has. Bounded;
    // true when the budget ran out with more to read (call again soon).
    bool serviceLine();
    // Who takes received bytes while nobody has claimed the stream (the terminal).
    void setTerminalOwner(comm::LineOwner* owner) { receive_.setDefaultOwner(owner); }
    // A protocol, the PC-to-PC link or a macro takes over the received stream from the
    // next byte on; release hands what it left back to the terminal.
    bool claimLine(comm::LineOwner* owner);
    void releaseLine(comm::LineOwner* owner, std::span<const std::uint8_t> leftover = {});
    bool lineClaimed() const { return receive_.claimed(); }
    // Whether the line's descriptor should be watched for data or for room.
    bool wantsRead() const;
    bool wantsWrite() const;
    // When the line's claimant wants a pass without a line event (LineOwner::wakeInMs).
    std::optional<int> wakeInMs() const;

    // Makes `opened` the current session and applies it (menus, toggles, title); it is
    // neither started nor is its macro run.
    void applySession(const session::CurrentSession& opened);
    // Every way of opening a session (the open dialog, start-up, a macro's or another
    // program's open by name): applies it and, with startAsConfigured, does what the
    // session asks on open (start, run its macro), each at most once. answerCalls: a
    // modem session waits for calls instead of dialing (a macro's unattended open).
    void openSession(const session::CurrentSession& opened, bool startAsConfigured,
                     bool answerCalls = false);
    // How Start is pressed for an open that starts the session; the window presses it as
    // its menu does. Unset: the toggle is pressed directly.
    std::function<void()> pressStart;
    std::string sessionTitle() const; // "Telvora Terminal Session - NAME"

    // Toggle actions; pressing flips the toggle's on flag when the action succeeds.
    void pressToggle(base::Toggle t);
    // A toggle was pressed, by whoever (the bar, a key, a macro, another program).
    Events<base::Toggle> toggled;

    bool startSession();
    // Playback: the next session runs on this port (a file read as if received) in place
    // of opening the session's line.
    std::unique_ptr<platform::SerialPort> playbackPort;
    void disconnect(int messageId = 0);

    // Bytes to the line, never dropped and never waited for: what the port does not
    // take now is kept and written when it has room.
    // Raw bytes: answers to the host's queries, protocol and modem traffic.
    void send(std::span<const std::uint8_t> bytes);
    std::size_t unsent() const { return sender_.waiting(); }

    // --- the one road for what the user, a macro or another program sends ---
    // Keys, the function-key bar, paste, the split-screen line, a double-clicked word,
    // a macro's SEND( and another program's text all come here: the bytes go to the line,
    // are echoed on the screen when the session echoes locally, and are seen by whoever
    // records them (the macro recorder).
    void sendTyped(std::span<const std::uint8_t> bytes);
    // Text in control notation ("^M", "^^"; "^$250" a line break of 250 ms, which starts
    // only while the started session is in the terminal state and no break runs).
    // Returns what the text expanded to.
    comm::ExpandedText sendControlText(std::string_view text);
    // A line break of `ms` milliseconds (ended by the tick); false when none could start.
    bool startBreak(int ms);
    // Text for the screen that the receive service did not read from the line: the
    // session's local echo, a macro's PRINT(, what the host sends while an ASCII send holds
    // the line. Shown as received text is (capture and a waiting macro see it), but the
    // auto-start detectors do not look at it and nothing in it is answered.
    void showLocal(std::span<const std::uint8_t> bytes) { localText(bytes); }
    Events<std::span<const std::uint8_t>> localText;
    // Bytes sent on the road above, in order.
    Events<std::span<const std::uint8_t>> sentTyped;

    // The line was serviced and bytes were read (the window repaints what changed, a
    // waiting macro looks again).
    Events<> received;
    // Whether the line should be watched for data or room may have changed (output
    // waits, a claim began or ended): the window looks again.
    std::function<void()> onLineWantsChanged;
    void lineWantsChanged() {
        if (onLineWantsChanged) onLineWantsChanged();
    }
    // After the port opened and before data flows (the terminal resets here); after the
    // session stopped.
    Events<> sessionStarted;
    Events<> sessionStopped;
    // The current session's record changed in place: whoever applies a part of it
    // (terminal, display filter, auto-start detectors, capture) applies it again.
    Events<> sessionChanged;
    // A file transfer runs (the close sequence refuses, the status text says FILE XFER).
    std::function<bool()> transferRunning;
    // The carrier was lost for good: a running transfer ends with 1315.
    std::function<void()> abortTransferOnCarrierLoss;
    // Actions of the toggles other subsystems own (Capture, Macro, Printer): called with
    // the state asked for; the toggle follows only when it returns true.
    std::function<bool(base::Toggle, bool turnOn)> toggleAction;
    // The line monitor: every byte received and sent, and the line opened or closed
    // (with no bytes).
    enum class LineEvent { Received, Sent, Opened, Closed };
    std::function<void(LineEvent, std::span<const std::uint8_t>)> onLineEvent;

    void status(int messageId, const std::string& extra = {});

    // A session that reaches its remote through a modem (set by the modem wiring). `begin`
    // runs once the port is open and says whether the modem took the session (it then
    // dials or answers and calls modemConnected); `hangUp` starts its two-step hang-up
    // (Stop, the carrier lost for good).
    struct ModemControl {
        std::function<bool()> begin;
        std::function<void()> hangUp;
    };
    ModemControl modem;
    bool modemSession() const { return modemSession_; }
    // The modem reported a connect: the carrier is watched from now on.
    void modemConnected();
    // Closes a line without a modem once the hang-up time has passed (state 80).
    void hangUpStep();

private:
    void connectionMade();
    void carrierLost();
    bool openPort();
    void refreshSessionMenus();
    // "Send ZModem..." and the like: the File menu's transfer commands by the protocol.
    void nameTransferCommands();

    base::Host& host_;
    ProgramSettings settings_;
    platform::PortOpener opener_;
    ActivityState activity_;
    TickDispatcher dispatcher_;
    base::Toggles toggles_;
    MenuState menus_;
    session::CurrentSession session_;
    bool sessionOpen_ = false;
    bool modemSession_ = false;
    std::unique_ptr<comm::Line> line_;
    comm::ReceiveService receive_;
    comm::LineSender sender_;
};

} // namespace telvora::shell
