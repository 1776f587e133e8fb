#include "shell/modem_session.h"

#include "base/host.h"
#include "base/string_table.h"
#include "comm/modem_profile.h"
#include "session/session_limits.h"
#include "session/session_record.h"
#include "shell/program.h"

namespace telvora::shell {

namespace {

constexpr int kInitialising = 4008;

// The dialer's states are the activity states of the same names.
constexpr int kModemStates[] = {state::HangUp1,
                                state::ModemInit1,
                                150,
                                160,
                                170,
                                180,
                                state::ModemInit6,
                                state::Dial,
                                state::RedialWait,
                                state::AwaitConnect,
                                state::DialPhone,
                                state::HangUp2,
                                state::HangUp3,
                                state::AwaitRing};

} // namespace

ModemSession::ModemSession(Program& program) : program_(program) {
    program_.modem.begin = [this] { return begin(); };
    program_.modem.hangUp = [this] { hangUp(); };
    for (int s : kModemStates)
        program_.dispatcher().setStep(s, [this] { step(); });
}

ModemSession::~ModemSession() {
    program_.modem = {};
    for (int s : kModemStates)
        program_.dispatcher().setStep(s, nullptr);
    // A line without a modem still hangs up by its time in state 80.
    program_.dispatcher().setStep(state::HangUp1, [p = &program_] { p->hangUpStep(); });
    // Nothing may be left holding a dialer that is gone (a Phone session keeps the line).
    if (dialer_) program_.releaseLine(dialer_.get());
}

bool ModemSession::begin() {
    const auto& record = program_.session().record;
    const bool phone = session::SessionTypeOf(record) == session::kPhoneSession;
    dialer_ = std::make_unique<comm::ModemDialer>(
        *this, comm::ModemProfileFromRecord(record),
        comm::DialRequestFromRecord(record, program_.settings().phonePrefix,
                                    program_.activity().answerMode));
    if (!phone) program_.status(kInitialising);
    dialer_->start();
    follow();
    if (phone) phoneSessionBegun();
    return true;
}

void ModemSession::hangUp() {
    if (!dialer_) return;
    dialer_->stop();
    follow();
}

// One tick in a modem state. State 80 without a modem session is the direct line's.
void ModemSession::step() {
    if (!dialer_ || !program_.modemSession()) {
        if (program_.activity().state == state::HangUp1) program_.hangUpStep();
        return;
    }
    auto* line = program_.line();
    dialer_->tick(line && line->modemLines().dcd);
    follow();
}

// The activity state shows the dialer's, so the carrier watch, macros and the status
// bar see where the call is.
void ModemSession::follow() {
    if (!dialer_ || !program_.modemSession()) return;
    const auto s = dialer_->state();
    if (s == comm::ModemDialer::Online) return; // modemConnected set the on-line state
    program_.activity().state = s;
}

bool ModemSession::readyToDial() const {
    return dialer_ && dialer_->state() == comm::ModemDialer::Idle;
}

void ModemSession::dialPhone(const std::string& number) {
    if (!dialer_) return;
    dialer_->dialPhone(number);
    follow();
}

void ModemSession::releaseCall() {
    if (dialer_) dialer_->releaseCall();
}

void ModemSession::exitPhone() {
    if (!dialer_) return;
    const auto s = dialer_->state();
    if (s != comm::ModemDialer::Idle && s != comm::ModemDialer::DialPhone) return;
    dialer_->releaseCall();
    program_.disconnect();
}

void ModemSession::sendToLine(std::span<const std::uint8_t> bytes) {
    // A modem command goes out even when an XOFF from the line is holding output.
    if (auto* line = program_.line()) line->resumeOutput();
    program_.send(bytes);
}

void ModemSession::status(int messageId, const std::string& extra) {
    program_.status(messageId, extra);
}

void ModemSession::message(int messageId) {
    program_.host().messageBox(base::BoxKind::Ok, messageId,
                               base::lineBreaks(base::str(messageId)));
}

void ModemSession::setLineSpeed(int baud) {
    auto* line = program_.line();
    if (!line) return;
    auto s = line->settings();
    s.baud = static_cast<std::uint32_t>(baud);
    line->configure(s);
}

bool ModemSession::claimLine(comm::LineOwner* owner) {
    return program_.claimLine(owner);
}

void ModemSession::releaseLine(comm::LineOwner* owner, std::span<const std::uint8_t> leftover) {
    program_.releaseLine(owner, leftover);
}

void ModemSession::connected(int) {
    program_.modemConnected();
}

void ModemSession::disconnect(int messageId) {
    program_.disconnect(messageId);
}

void ModemSession::phoneIdle() {
    program_.activity().state = state::Idle;
    phoneIdleAgain();
}

} // namespace telvora::shell
