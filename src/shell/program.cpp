/*
 * Owns the open session record, the line, the sender and receive paths, the toggles, the menu
 * state and the tick dispatcher, and moves a session through open, start, connect and disconnect.
 * The constructor ties the dispatcher's hooks to the line and registers the HangUp1 step. Start
 * opens the port, then either hands off to modem.begin or goes on line locally; connectionMade
 * unlocks the connected features, and disconnect resets all of it. tick runs the dispatcher and
 * then services the line, while wantsRead, wantsWrite and wakeInMs report what the line needs
 * next.
 */
#include "shell/program.h"

#include "base/host.h"
#include "base/string_table.h"
#include "comm/open_errors.h"
#include "comm/port_config.h"
#include "platform/port_factory.h"
#include "session/session_limits.h"
#include "shell/command_ids.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace telvora::shell {
namespace {

// At a 55 ms tick this is about 1.5 seconds.
constexpr std::uint32_t kHangUpTicks = 27;

// A program on a pty and the built-in modem are local: nothing stale waits on them.
bool isProgramLine(const std::string& device) {
    // rfind at position 0 acts as a starts-with test.
    return device.rfind("exec:", 0) == 0 || device.rfind("modem:", 0) == 0;
}

} // namespace

Program::Program(base::Host& host, ProgramSettings settings, platform::PortOpener opener)
    : host_(host), settings_(std::move(settings)), opener_(std::move(opener)),
      dispatcher_(activity_, host_) {
    auto& h = dispatcher_.hooks();
    // Each hook checks line_, because no line is open between sessions.
    h.carrierPresent = [this] { return line_ && line_->modemLines().dcd; };
    h.lineLost = [this] { return line_ && line_->lost(); };
    h.carrierLost = [this] { carrierLost(); };
    h.endBreak = [this] {
        if (line_) line_->setBreak(false);
    };
    h.showClock = [this](const std::string& t) { host_.showClock(t); };
    dispatcher_.setStep(state::HangUp1, [this] { hangUpStep(); });
    menus_.provide(cmd::StartSession);
    menus_.provide(cmd::ClearScreen);
    menus_.enable(cmd::ClearScreen);
    // However the record changed (the editor, Change Protocol, a macro's ACTIVATESESS), the
    // File menu names the protocol it now has.
    sessionChanged.add([this] {
        // Only while connected, since disconnect clears these texts.
        if (activity_.connection != ConnectionKind::None) nameTransferCommands();
    });
}

Program::~Program() = default;

void Program::status(int messageId, const std::string& extra) {
    host_.statusMessage(base::composeMessage(messageId, extra));
}

void Program::applySession(const session::CurrentSession& opened) {
    session_ = opened;
    // Reset here; openSession then sets it from its argument.
    activity_.answerMode = false; // only a macro's unattended open waits for calls
    sessionOpen_ = true;
    const auto& record = session_.record;
    // The Macro toggle is only ever enabled here, and only when the record names a macro file.
    toggles_[base::Toggle::Start].disabled = false;
    const bool namesMacro = record.macroFile[0] != '\0';
    if (namesMacro) toggles_[base::Toggle::Macro].disabled = false;
    refreshSessionMenus();
    host_.stateChanged();
}

// Start is pressed at most once: a session that is already started is never stopped by
// being opened, and a macro's START after its OPEN( finds it started and does nothing.
void Program::openSession(const session::CurrentSession& opened, bool startAsConfigured,
                          bool answerCalls) {
    applySession(opened);
    activity_.answerMode = answerCalls;
    const session::OpenActions actions =
        session::ActionsAfterOpen(session_.record, startAsConfigured);
    // The pressStart callback is used in place of a direct toggle press when one is set.
    if (actions.startSession && !toggles_[base::Toggle::Start].on) {
        if (pressStart)
            pressStart();
        else
            pressToggle(base::Toggle::Start);
    }
    // A running macro (the one that opened the session) is not replaced by the session's.
    if (!actions.runMacro.empty() && !toggles_[base::Toggle::Macro].on)
        pressToggle(base::Toggle::Macro);
}

void Program::refreshSessionMenus() {
    for (int id : {cmd::StartSession, cmd::ChangeProtocol, cmd::PrinterSetup, cmd::PlaybackFile})
        menus_.enable(id, sessionOpen_);
}

std::string Program::sessionTitle() const {
    static const char* kinds[] = {" Terminal Session - ", " Phone Session - ",
                                  " PC to PC Session - "};
    return base::str(1020) + kinds[session::SessionTypeOf(session_.record)] +
           session_.displayName();
}

void Program::pressToggle(base::Toggle t) {
    auto& f = toggles_[t];
    // A disabled toggle ignores the press and sends no notifications.
    if (f.disabled) return;
    switch (t) {
    case base::Toggle::Start:
        if (!f.on) {
            // Start only works from Idle, and the toggle's on state is whatever startSession
            // returns.
            if (activity_.state != state::Idle) break;
            f.on = startSession();
        } else {
            status(msg::Disconnecting);
            if (line_) line_->flushOut();
            sender_.clear();
            // Stopping flushes the output and empties the sender first. A modem session then hangs
            // up through its dialer; a modem connection, or a call still awaiting connect, goes
            // through the timed HangUp1 state; anything else disconnects at once.
            if (modemSession_ && modem.hangUp) {
                modem.hangUp();
            } else if (activity_.connection == ConnectionKind::Modem ||
                       activity_.state == state::AwaitConnect) {
                activity_.state = state::HangUp1;
                // hangUpStep closes the line once stateClock reaches stateDeadline.
                activity_.arm(kHangUpTicks);
            } else {
                disconnect();
            }
        }
        break;
    case base::Toggle::Pause:
        if (!f.on) {
            // Pause enters Select only from Idle or Terminal. Releasing it returns to Terminal if
            // Start is on, and to Idle otherwise.
            if (activity_.state == state::Idle || activity_.state == state::Terminal) {
                activity_.state = state::Select;
                f.on = true;
            }
        } else {
            f.on = false;
            if (activity_.state == state::Select)
                activity_.state = toggles_[base::Toggle::Start].on ? state::Terminal : state::Idle;
        }
        break;
    case base::Toggle::Split: f.on = !f.on; break;
    default:
        // Any other toggle flips only when toggleAction accepts the change.
        if (toggleAction && toggleAction(t, !f.on)) f.on = !f.on;
        break;
    }
    // These notifications fire even when the press changed nothing.
    lineWantsChanged();
    toggled(t);
    host_.stateChanged();
}

bool Program::openPort() {
    const int idx = session::PortIndex(session_.record);
    const std::string& device = portDevice(settings_, idx);
    platform::OpenResult r;
    // A playback port is moved out, so it is used only once.
    if (playbackPort)
        r.port = std::move(playbackPort);
    else
        r = opener_(device, comm::LineSettingsFor(session_.record));
    // On failure the error is shown and line_ is left as it was.
    if (!r) {
        comm::ShowOpenError(host_, r.error, comm::PortName(idx));
        return false;
    }
    line_ = std::make_unique<comm::Line>(std::move(r.port));
    line_->setTap([this](comm::LineDirection d, std::span<const std::uint8_t> bytes) {
        if (onLineEvent)
            onLineEvent(d == comm::LineDirection::Received ? LineEvent::Received : LineEvent::Sent,
                        bytes);
    });
    // A program started on a fresh pty has nothing stale to drop: what it printed at once
    // (a greeting, a prompt) is the start of the session.
    if (!isProgramLine(device)) line_->flushIn();
    // Output is always flushed, even on a program line.
    line_->flushOut();
    if (onLineEvent) onLineEvent(LineEvent::Opened, {});
    return true;
}

bool Program::startSession() {
    // The menus switch to their connected state before the port opens; fail undoes every one of
    // these changes.
    status(msg::Connecting);
    menus_.setText(cmd::StartSession, base::str(msg::StopSession));
    menus_.enable(cmd::OpenSession, false);
    menus_.enable(cmd::PlaybackFile, false);
    activity_.status = ConnectionStatus::Starting;
    auto fail = [this] {
        line_.reset();
        activity_.status = ConnectionStatus::Down;
        status(msg::Blank);
        menus_.setText(cmd::StartSession, base::str(msg::StartSession));
        menus_.enable(cmd::OpenSession);
        menus_.enable(cmd::PlaybackFile);
        host_.stateChanged();
        return false;
    };
    if (!openPort()) return fail();
    auto& r = session_.record;
    // The number the dialer will use: a PC-to-PC session calls its host's number.
    const int type = session::SessionTypeOf(r);
    const auto& number = type == session::kPcToPcSession ? r.hostaroPhone : r.dialNumber;
    // A modem session with no number, when not answering, asks the user. Yes switches the open
    // record to a local connection.
    if (!r.connectLocal && type != session::kPhoneSession && number[0] == '\0' &&
        !activity_.answerMode) {
        if (host_.messageBox(base::BoxKind::YesNo, msg::NoPhoneNumber,
                             base::lineBreaks(base::str(msg::NoPhoneNumber))) != base::Button::Yes)
            return fail();
        r.connectLocal = 1;
    }
    sessionStarted();
    // modemSession_ is set before begin because the modem step checks it. If begin returns false,
    // the session goes on line locally instead.
    if (!r.connectLocal && modem.begin) {
        modemSession_ = true;
        if (modem.begin()) return true;
        modemSession_ = false;
    }
    activity_.state = state::Terminal;
    // A program on a pty has a carrier while it runs, a network connection while it is
    // open: watch it so that its end hangs up.
    activity_.connection =
        platform::CarrierIsTheFarEnd(line_->name()) ? ConnectionKind::Modem : ConnectionKind::Local;
    activity_.status = ConnectionStatus::OnLineLocal;
    status(msg::ConnectedLocally);
    connectionMade();
    return true;
}

void Program::connectionMade() {
    toggles_[base::Toggle::Pause].disabled = false;
    toggles_[base::Toggle::Split].disabled = false;
    toggles_[base::Toggle::Capture].disabled = false;
    nameTransferCommands();
    for (int id : {cmd::SendFile, cmd::ReceiveFile, cmd::SendAscii, cmd::ReceiveAscii,
                   cmd::BufferToFile, cmd::BufferToPrinter})
        menus_.enable(id);
    dispatcher_.startConnectClock(std::time(nullptr));
    lineWantsChanged();
    host_.stateChanged();
}

void Program::nameTransferCommands() {
    const int protocol = session::Protocol(session_.record);
    // For example, protocol 3 names the items with strings 4103 and 4203.
    menus_.setText(cmd::SendFile, base::str(4100 + protocol));
    menus_.setText(cmd::ReceiveFile, base::str(4200 + protocol));
}

void Program::modemConnected() {
    activity_.state = state::Terminal;
    activity_.connection = ConnectionKind::Modem;
    activity_.status = ConnectionStatus::OnLineModem;
    connectionMade();
}

void Program::disconnect(int messageId) {
    // Cleared first so that the modem step stops following the dialer.
    modemSession_ = false;
    activity_.state = state::Idle;
    status(msg::Blank);
    activity_.connection = ConnectionKind::None;
    activity_.status = ConnectionStatus::Down;
    line_.reset();
    sender_.clear();
    receive_.clear();
    // Any owner still holding the receive path is released after the line is gone.
    if (auto* claimant = receive_.claimed() ? receive_.owner() : nullptr)
        receive_.release(claimant);
    if (onLineEvent) onLineEvent(LineEvent::Closed, {});
    if (messageId)
        host_.messageBox(base::BoxKind::Ok, messageId, base::lineBreaks(base::str(messageId)));
    menus_.enable(cmd::OpenSession);
    menus_.setText(cmd::StartSession, base::str(msg::StartSession));
    // Start is switched off but stays enabled for the next start; Macro is left alone.
    for (base::Toggle t :
         {base::Toggle::Capture, base::Toggle::Printer, base::Toggle::Split, base::Toggle::Pause}) {
        toggles_[t].on = false;
        toggles_[t].disabled = true;
    }
    toggles_[base::Toggle::Start].on = false;
    menus_.setText(cmd::SendFile, "");
    menus_.setText(cmd::ReceiveFile, "");
    for (int id : {cmd::SendFile, cmd::ReceiveFile, cmd::SendAscii, cmd::ReceiveAscii,
                   cmd::CopyText, cmd::Paste})
        menus_.enable(id, false);
    menus_.enable(cmd::PlaybackFile);
    sessionStopped();
    host_.stateChanged();
}

void Program::carrierLost() {
    // A running transfer is aborted before the hang-up begins.
    if (transferRunning && transferRunning() && abortTransferOnCarrierLoss)
        abortTransferOnCarrierLoss();
    if (modemSession_ && modem.hangUp) {
        modem.hangUp();
    } else {
        activity_.state = state::HangUp1;
        activity_.arm(kHangUpTicks);
    }
    // In answer mode no box is shown, so an unattended wait does not block.
    if (!activity_.answerMode)
        host_.messageBox(base::BoxKind::Ok, msg::NoCarrier,
                         base::lineBreaks(base::str(msg::NoCarrier)));
}

// A line without a modem behind it hangs up by closing once the hang-up time has passed.
void Program::hangUpStep() {
    if (activity_.stateClock >= activity_.stateDeadline) disconnect();
}

void Program::tick() {
    dispatcher_.tick();
    // The dispatcher may have closed the line, so line_ is checked again.
    if (line_) serviceLine();
}

bool Program::serviceLine() {
    if (!line_) return false;
    const auto outcome = receive_.service(*line_);
    // An owner may disconnect while being serviced, which resets line_.
    if (!line_) return false; // an owner ended the session
    sender_.pump(*line_);
    // A claiming owner gets a writable call on every service pass.
    if (receive_.claimed()) receive_.owner()->lineWritable();
    if (outcome.read) received();
    return outcome.more;
}

bool Program::wantsRead() const {
    // A device that has gone stays readable (hung up) for ever: watching it would spin.
    return line_ && !line_->lost() && receive_.wantsRead();
}

bool Program::wantsWrite() const {
    if (!line_ || line_->lost()) return false;
    const comm::LineOwner* o = receive_.owner();
    // True while the sender has queued bytes, or while a claiming owner wants to write.
    return !sender_.idle() || (receive_.claimed() && o && o->wantsWrite());
}

std::optional<int> Program::wakeInMs() const {
    // Only a claiming owner can ask to be woken.
    if (!line_ || line_->lost() || !receive_.claimed()) return std::nullopt;
    const comm::LineOwner* o = receive_.owner();
    return o ? o->wakeInMs() : std::nullopt;
}

void Program::send(std::span<const std::uint8_t> bytes) {
    if (!line_) return;
    sender_.send(*line_, bytes);
    // The caller is told only when bytes remain queued.
    if (!sender_.idle()) lineWantsChanged();
}

void Program::sendTyped(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    send(bytes);
    // With local echo on, typed bytes are shown locally as well as sent.
    if (session_.record.termFlags & session::kLocalEcho) showLocal(bytes);
    sentTyped(bytes);
}

comm::ExpandedText Program::sendControlText(std::string_view text) {
    comm::ExpandedText e = comm::ExpandControlNotation(text);
    // Plain text is sent as typed; break notation with a duration starts a break; break notation
    // without a duration sends nothing.
    if (!e.breakNotation)
        sendTyped(e.bytes);
    else if (e.breakMs)
        startBreak(*e.breakMs);
    return e;
}

bool Program::startBreak(int ms) {
    // Refused without a line, outside Terminal, or while a break is already running.
    if (!line_ || activity_.state != state::Terminal || activity_.breakEndsAt) return false;
    line_->setBreak(true);
    // At least one tick: a break ending at tick 0 would never end.
    activity_.breakEndsAt =
        activity_.freeTicks + std::max<std::uint32_t>(1, std::uint32_t(comm::BreakTicks(ms)));
    return true;
}

bool Program::claimLine(comm::LineOwner* owner) {
    // Fails when no line is open or when the receive path refuses the owner.
    if (!line_ || !receive_.claim(owner)) return false;
    lineWantsChanged();
    return true;
}

void Program::releaseLine(comm::LineOwner* owner, std::span<const std::uint8_t> leftover) {
    receive_.release(owner, leftover);
    lineWantsChanged();
}

} // namespace telvora::shell
