#include "app/modem_wiring.h"

#include "base/string_table.h"
#include "comm/modem_profile.h"
#include "dialogs/ui/built_dialog.h"
#include "session/session_limits.h"
#include "session/session_record.h"
#include "shell/program.h"
#include "shell/ui/main_window.h"

#include <QTimer>

namespace telvora::app {

namespace {

constexpr int kInitialising = 4008;

// The dialer's states are the activity states of the same names.
constexpr int kModemStates[] = {shell::state::HangUp1,
                                shell::state::ModemInit1,
                                150,
                                160,
                                170,
                                180,
                                shell::state::ModemInit6,
                                shell::state::Dial,
                                shell::state::RedialWait,
                                shell::state::AwaitConnect,
                                shell::state::DialPhone,
                                shell::state::HangUp2,
                                shell::state::HangUp3,
                                shell::state::AwaitRing};

} // namespace

ModemWiring::ModemWiring(shell::MainWindow& window)
    : QObject(&window), window_(window), program_(window.program()) {
    program_.modem.begin = [this] { return begin(); };
    program_.modem.hangUp = [this] { hangUp(); };
    for (int s : kModemStates)
        program_.dispatcher().setStep(s, [this] { step(); });
    program_.sessionStopped.add([this] { closePhoneDialog(); });
}

ModemWiring::~ModemWiring() {
    program_.modem = {};
    // The directory uses the procedure this object owns: it goes first.
    delete phoneDialog_.data();
    // Nothing may be left holding a dialer that is gone (a Phone session keeps the line).
    if (dialer_) program_.releaseLine(dialer_.get());
}

dialogs::BuiltDialog* ModemWiring::phoneDialog() const {
    return phoneDialog_;
}

bool ModemWiring::begin() {
    const auto& record = program_.session().record;
    const bool phone = session::SessionTypeOf(record) == session::kPhoneSession;
    dialer_ = std::make_unique<comm::ModemDialer>(
        *this, comm::ModemProfileFromRecord(record),
        comm::DialRequestFromRecord(record, program_.settings().phonePrefix,
                                    program_.activity().answerMode));
    if (!phone) program_.status(kInitialising);
    dialer_->start();
    follow();
    if (phone) QTimer::singleShot(0, this, [this] { openPhoneDialog(); });
    return true;
}

void ModemWiring::hangUp() {
    if (!dialer_) return;
    dialer_->stop();
    follow();
}

// One tick in a modem state. State 80 without a modem session is the direct line's.
void ModemWiring::step() {
    if (!dialer_ || !program_.modemSession()) {
        if (program_.activity().state == shell::state::HangUp1) program_.hangUpStep();
        return;
    }
    auto* line = program_.line();
    dialer_->tick(line && line->modemLines().dcd);
    follow();
}

// The activity state shows the dialer's, so the carrier watch, macros and the status
// bar see where the call is.
void ModemWiring::follow() {
    if (!dialer_ || !program_.modemSession()) return;
    const auto s = dialer_->state();
    if (s == comm::ModemDialer::Online) return; // modemConnected set the on-line state
    program_.activity().state = s;
}

void ModemWiring::sendToLine(std::span<const std::uint8_t> bytes) {
    // A modem command goes out even when an XOFF from the line is holding output.
    if (auto* line = program_.line()) line->resumeOutput();
    program_.send(bytes);
}

void ModemWiring::status(int messageId, const std::string& extra) {
    program_.status(messageId, extra);
}

void ModemWiring::message(int messageId) {
    window_.messageBox(base::BoxKind::Ok, messageId, base::lineBreaks(base::str(messageId)));
}

void ModemWiring::setLineSpeed(int baud) {
    auto* line = program_.line();
    if (!line) return;
    auto s = line->settings();
    s.baud = static_cast<std::uint32_t>(baud);
    line->configure(s);
}

bool ModemWiring::claimLine(comm::LineOwner* owner) {
    return program_.claimLine(owner);
}

void ModemWiring::releaseLine(comm::LineOwner* owner, std::span<const std::uint8_t> leftover) {
    program_.releaseLine(owner, leftover);
}

void ModemWiring::connected(int) {
    program_.modemConnected();
    if (onConnected) onConnected();
}

void ModemWiring::disconnect(int messageId) {
    program_.disconnect(messageId);
}

void ModemWiring::phoneIdle() {
    program_.activity().state = shell::state::Idle;
    if (phoneDialog_ && phoneProc_) phoneProc_->idle(*phoneDialog_);
}

void ModemWiring::openPhoneDialog() {
    if (!dialer_ || !program_.modemSession() || phoneDialog_) return;
    comm::PhoneCallDialog::Actions a;
    a.idle = [this] { return dialer_ && dialer_->state() == comm::ModemDialer::Idle; };
    a.dial = [this](const std::string& number) {
        dialer_->dialPhone(number);
        follow();
    };
    a.release = [this] { dialer_->releaseCall(); };
    a.exit = [this] {
        const auto s = dialer_->state();
        if (s != comm::ModemDialer::Idle && s != comm::ModemDialer::DialPhone) return;
        dialer_->releaseCall();
        program_.disconnect();
    };
    phoneProc_ = std::make_unique<comm::PhoneCallDialog>(program_.session().phoneEntries, a);
    phoneDialog_ = dialogs::openBuiltInDialog("PHONECALL", *phoneProc_, &window_);
    // The modem may have finished its start-up before the directory came up.
    if (phoneDialog_ && dialer_->state() == comm::ModemDialer::Idle)
        phoneProc_->idle(*phoneDialog_);
}

void ModemWiring::closePhoneDialog() {
    if (phoneDialog_) phoneDialog_->end(0);
    phoneDialog_ = nullptr;
}

} // namespace telvora::app
