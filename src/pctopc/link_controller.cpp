#include "pctopc/link_controller.h"

#include "base/host.h"
#include "base/string_table.h"
#include "pctopc/results.h"
#include "platform/exec_port.h"
#include "session/session_limits.h"
#include "shell/program.h"
#include "transfer/serial_link.h"

namespace telvora::pctopc {

namespace {
constexpr int kConnectingToHost = 4064;
constexpr int kConnectedToHost = 4060;

bool isPcToPcSession(shell::Program& program) {
    return session::SessionTypeOf(program.session().record) == session::kPcToPcSession;
}
} // namespace

LinkController::LinkController(shell::Program& program) : program_(program) {
    for (int state : kStates)
        program_.dispatcher().setStep(state, [this] { step(); });
    // The link starts on the first tick on line: after the start sequence has finished
    // with the line, and on a dialled line once the modem has connected.
    startedId_ = program_.sessionStarted.add([this] {
        if (isPcToPcSession(program_)) starting_ = true;
    });
    stoppedId_ = program_.sessionStopped.add([this] {
        if (running()) { // the line is gone (carrier lost, or stopped): nothing more is sent
            link_->interrupt(Interrupt::CarrierLost);
            end(false);
        } else if (starting_) { // the call was never made: a macro waiting for the link goes on
            starting_ = false;
            stepped();
        }
    });
}

LinkController::~LinkController() {
    program_.sessionStarted.remove(startedId_);
    program_.sessionStopped.remove(stoppedId_);
    for (int state : kStates)
        program_.dispatcher().setStep(state, nullptr);
    program_.releaseLine(this);
}

void LinkController::start() {
    starting_ = false;
    if (running() || !program_.line() || !program_.claimLine(this)) {
        stepped(); // a macro waiting for the link learns there is none
        return;
    }
    const auto& record = program_.session().record;
    program_.status(kConnectingToHost);
    // A program on a pty would echo the packets and eat their control bytes.
    if (auto* exec = dynamic_cast<platform::ExecPort*>(&program_.line()->device()))
        exec->makeTerminalRaw();
    retired_.reset();
    retiredLine_.reset();
    line_ = std::make_unique<transfer::SerialLink>(*program_.line());
    LinkOptions opts;
    opts.baudIndex = session::BaudIndex(record);
    opts.modem = !record.connectLocal;
    link_ = std::make_unique<HostaroLink>(*line_, opts);
    loggingOn_ = true;
    inMacroMode_ = macroMode && macroMode();
    logonAttempts_ = 1;
    retryTicks_ = 0;
    link_->logon(session::TextOf(record.logonPassword));
    afterStep();
}

void LinkController::step() {
    if (starting_ && !running()) return start();
    if (!link_) return;
    if (retryTicks_ > 0 && --retryTicks_ == 0) {
        link_->logon(session::TextOf(program_.session().record.logonPassword));
    } else {
        link_->tick();
    }
    afterStep();
}

std::size_t LinkController::take(std::span<const std::uint8_t> bytes) {
    if (!link_) return bytes.size();
    link_->feed(bytes);
    afterStep();
    return bytes.size();
}

void LinkController::lineWritable() {
    if (link_) afterStep();
}

bool LinkController::wantsWrite() const {
    return link_ && link_->outputPending();
}

// After every step of the link: send what is due, see whether the logon has ended, let
// the file manager and a waiting macro go on.
void LinkController::afterStep() {
    link_->pump();
    if (loggingOn_ && retryTicks_ == 0 && link_->phase() == HostaroLink::Phase::Done) {
        if (!logonEnded()) return;
    } else {
        stepped();
    }
    if (link_) link_->pump();
    program_.lineWantsChanged();
}

// True when the link goes on after the logon.
bool LinkController::logonEnded() {
    loggingOn_ = false;
    const int r = link_->result();
    if (r != kOk && retryLogon()) return true;
    if (r != kOk) {
        // A wrong password is reported without the password itself.
        const int id = r == kPasswordIncorrect ? kPasswordIncorrect : kTimedOut;
        program_.host().messageBox(base::BoxKind::Ok, id, base::lineBreaks(resultText(id)));
        end(true);
        return false;
    }
    program_.status(kConnectedToHost);
    // A macro's link stays for the macro until the session ends.
    if (!inMacroMode_) loggedOn();
    stepped();
    return true;
}

// A host started by the line itself ("exec:", ssh) may not be listening yet when the
// first logon goes out (its terminal may even echo it): an unanswered logon is tried
// again a few ticks later before the link gives up.
bool LinkController::retryLogon() {
    const int r = link_->result();
    if ((r != kTimedOut && r != kNoAcknowledge) || logonAttempts_ >= kLogonAttempts) return false;
    ++logonAttempts_;
    loggingOn_ = true;
    retryTicks_ = kLogonRetryTicks;
    return true;
}

void LinkController::close() {
    if (running()) end(true);
}

void LinkController::end(bool closeLine) {
    program_.releaseLine(this);
    retired_ = std::move(link_);
    retiredLine_ = std::move(line_);
    loggingOn_ = false;
    inMacroMode_ = false;
    retryTicks_ = 0;
    ended();
    if (closeLine && program_.line()) hangUp();
    stepped();
}

// A local connection is closed with the link; a call is hung up as Stop hangs it up (the
// modem may have been told to ignore DTR: closing the port alone would leave it on line).
void LinkController::hangUp() {
    if (program_.modemSession() && program_.toggles()[base::Toggle::Start].on)
        program_.pressToggle(base::Toggle::Start);
    else
        program_.disconnect();
}

HostaroLink* LinkController::macroLink() const {
    if (!link_ || !inMacroMode_ || loggingOn_) return nullptr;
    const int s = program_.activity().state;
    using namespace shell::state;
    if (s == HangUp1 || s == HangUp2 || s == HangUp3 || s == CarrierCheck) return nullptr;
    return link_.get();
}

} // namespace telvora::pctopc
