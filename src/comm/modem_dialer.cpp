/*
 * Runs a modem session as a state machine that each tick advances by one step, timed by the shared
 * clock_ and deadline_ pair that every step resets. start() claims the line and sends the first
 * initialisation command; each later initialisation state waits for the OK code, or only for its
 * deadline, then sends the next profile command. Once initialisation is done, a phone session goes
 * idle, answer mode waits for a ring and any other session dials. Result codes read from the bytes
 * that take() buffers decide between redialing, connecting (where the line and any leftover bytes
 * go back to the host) and ending. While connected, a lost carrier leads through a grace period to
 * the hang-up sequence; end() flushes, releases the line and tells the host in every case.
 */
#include "comm/modem_dialer.h"

#include "comm/control_notation.h"

#include <algorithm>

namespace telvora::comm {

namespace {

// Waits are counted in ticks of about 55 ms: 54 ticks is about 3 seconds and 18 about one.
constexpr int kInitWait = 54;     // the modem resets after the first command
constexpr int kOkWait = 9;        // every further command has its OK within this
constexpr int kDialWait = 720;    // about 40 seconds for the call to answer
constexpr int kSecond = 18;       // the redial countdown's step
constexpr int kGuardWait = 27;    // quiet line before and after the escape
constexpr int kCarrierGrace = 36; // carrier loss shorter than this is ignored
constexpr std::size_t kMaxDigits = 5;
constexpr int kNoAnswerCode = 3;
// Entry n pairs with result field kFirstConnect + n, so the eight entries use fields 4 to 11; the
// two 2400 entries differ only in the REL mark.
constexpr int kConnectSpeeds[8] = {300, 600, 1200, 2400, 2400, 4800, 9600, 19200};
constexpr int kFirstConnect = 4;
constexpr int kFirstReliable = 4; // entries from here on are error-corrected connects

enum Field { OkField = 0, BusyField = 1, NoDialToneField = 3 };

} // namespace

// Example: "L123" with prefix "9," gives "9,123"; with an empty prefix the L stays in the number.
std::string ApplyGlobalPrefix(const std::string& number, const std::string& prefix) {
    if (!number.empty() && (number[0] == 'L' || number[0] == 'l') && !prefix.empty())
        return prefix + number.substr(1);
    return number;
}

ModemDialer::ModemDialer(DialerHost& host, ModemProfile profile, DialRequest request)
    : host_(host), profile_(std::move(profile)), request_(std::move(request)) {}

// Claims once; claimed_ holds whatever claimLine answered, so a refused claim is tried again on
// the next call.
void ModemDialer::claim() {
    if (!claimed_) claimed_ = host_.claimLine(this);
}

// Releasing an unclaimed line does nothing, so end() can call this on any path.
void ModemDialer::release(std::span<const std::uint8_t> leftover) {
    if (!claimed_) return;
    claimed_ = false;
    host_.releaseLine(this, leftover);
}

std::size_t ModemDialer::take(std::span<const std::uint8_t> bytes) {
    // Bytes past the bound stay with the line until the next read.
    std::size_t room = kMaxBuffered - std::min(kMaxBuffered, in_.size());
    std::size_t n = std::min(room, bytes.size());
    in_.insert(in_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void ModemDialer::start() {
    claim();
    send(profile_.init, kInitWait, ModemInit1);
}

void ModemDialer::sendRaw(const std::string& text) {
    ExpandedText e = ExpandControlNotation(text);
    if (!e.bytes.empty()) host_.sendToLine(e.bytes);
}

// An empty command sends nothing and sets the deadline to 0, so the next step passes at once
// without waiting for OK.
void ModemDialer::send(const std::string& text, int wait, State next) {
    lastEmpty_ = text.empty();
    if (!lastEmpty_) sendRaw(text);
    deadline_ = lastEmpty_ ? 0 : static_cast<unsigned>(wait);
    clock_ = 0;
    state_ = next;
}

void ModemDialer::flush() {
    in_.clear();
    digits_.clear();
}

// Numeric result lines: up to five digits ended by CR; everything else is ignored, so a
// modem left in verbal mode never gives a result.
std::optional<int> ModemDialer::readResult(bool awaitOk) {
    // digits_ persists between calls, so a result line split across two reads still completes;
    // bytes after the CR stay in in_ for the next call.
    std::size_t i = 0;
    while (i < in_.size()) {
        std::uint8_t c = in_[i++];
        // A sixth character after five digits empties digits_ and is dropped itself: "123456\r"
        // gives no result, because the CR then finds no digits.
        if (digits_.size() >= kMaxDigits) {
            digits_.clear();
        } else if (c >= '0' && c <= '9') {
            digits_.push_back(static_cast<char>(c));
        } else if (c == '\r' && !digits_.empty()) {
            int code = std::stoi(digits_);
            digits_.clear();
            // While waiting for OK, other codes are skipped and scanning goes on.
            if (awaitOk && code != okCode()) continue;
            in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(i));
            return code;
        }
    }
    // With no complete result, everything read is dropped except the partial digits.
    in_.clear();
    return std::nullopt;
}

bool ModemDialer::is(int index, int code) const {
    const auto& field = profile_.resultCodes[static_cast<std::size_t>(index)];
    return field && *field == code;
}

void ModemDialer::tick(bool carrier) {
    // The carrier watch comes before the state's own step; saved_ keeps the state to resume, and
    // hang-up and a check already running are exempt.
    ++clock_;
    if (connected_ && state_ != CarrierCheck && state_ != HangUp1 && state_ != HangUp2 &&
        state_ != HangUp3 && !carrier) {
        saved_ = state_;
        state_ = CarrierCheck;
        deadline_ = clock_ + kCarrierGrace;
        return;
    }
    switch (state_) {
    case ModemInit1:
    case ModemInit2:
    case ModemInit3:
    case ModemInit4:
    case ModemInit5:
    case ModemInit6: initStep(); break;
    case AwaitRing:
        // Either an empty answer command or an OK moves on; the deadline is not reset for
        // AwaitConnect, which in answer mode waits without limit.
        if (lastEmpty_ || readResult(true)) {
            flush();
            host_.status(modem_msg::AwaitingCall, {});
            clock_ = 0;
            state_ = AwaitConnect;
        } else if (passed()) {
            end(modem_msg::NotResponding);
        }
        break;
    case Dial: dial(ApplyGlobalPrefix(request_.number, request_.globalPrefix)); break;
    case DialPhone: dial(phoneNumber_); break;
    case AwaitConnect: awaitConnect(); break;
    case RedialWait: redialWait(); break;
    case HangUp1:
    case HangUp2:
    case HangUp3: hangUpStep(); break;
    case CarrierCheck: carrierCheck(carrier); break;
    case Idle:
    case Online: break;
    }
}

// ModemInit1 only waits out the reset time and reads no OK; later states wait for OK unless the
// previous command was empty, ending on timeout.
void ModemDialer::initStep() {
    if (state_ == ModemInit1) {
        if (!passed()) return;
    } else if (!lastEmpty_) {
        if (!readResult(true)) {
            if (passed()) end(modem_msg::NotResponding);
            return;
        }
    }
    flush();
    switch (state_) {
    case ModemInit1: send(profile_.activeDcd, kOkWait, ModemInit2); break;
    case ModemInit2: send(profile_.ignoreDtr, kOkWait, ModemInit3); break;
    case ModemInit3: send(profile_.errorFreeInit, kOkWait, ModemInit4); break;
    case ModemInit4: send(profile_.speakerVol, kOkWait, ModemInit5); break;
    case ModemInit5: send(profile_.speakerCtl, kOkWait, ModemInit6); break;
    default:
        if (request_.phoneSession) {
            phoneToIdle();
        } else if (request_.answerMode) {
            send(profile_.answer, kOkWait, AwaitRing);
        } else {
            // The count is at least 1, so a profile value of 0 still allows one dial.
            attemptsLeft_ = std::max(1, profile_.redialAttempts);
            state_ = Dial;
        }
        break;
    }
}

// Prefix, number and suffix are expanded and sent one after another; the status shows the number
// after the global prefix was applied.
void ModemDialer::dial(const std::string& number) {
    flush();
    sendRaw(profile_.dialPrefix);
    host_.status(modem_msg::Dialing, number);
    sendRaw(number);
    sendRaw(profile_.dialSuffix);
    clock_ = 0;
    deadline_ = kDialWait;
    state_ = AwaitConnect;
}

void ModemDialer::awaitConnect() {
    std::optional<int> code = readResult(false);
    if (!code) {
        // Answer mode never times out here; dialing ends after 720 ticks with no result.
        if (request_.answerMode || !passed()) return;
        if (request_.phoneSession)
            phoneToIdle();
        else
            end(modem_msg::NotResponding);
        return;
    }
    // Example: 3 attempts with redial on: the first two busy results redial, the third leaves 0
    // and ends with no message; with redial off a busy ends with LineBusy.
    if (is(BusyField, *code)) {
        flush();
        --attemptsLeft_;
        if (profile_.redialEnabled && attemptsLeft_ > 0) {
            host_.status(modem_msg::LineBusy, {});
            countdown_ = profile_.redialWaitSeconds;
            deadline_ = kSecond;
            clock_ = 0;
            state_ = RedialWait;
        } else {
            end(profile_.redialEnabled ? 0 : modem_msg::LineBusy);
        }
        return;
    }
    if (is(NoDialToneField, *code)) return end(modem_msg::NoDialTone);
    // In a phone session any other code, connect codes included, returns to idle with no connect.
    if (request_.phoneSession) return phoneToIdle();
    for (int entry = 0; entry < 8; ++entry) {
        // The entry, not the code, picks the speed from kConnectSpeeds.
        if (is(kFirstConnect + entry, *code)) return onConnect(entry);
    }
    flush();
    // This compares the raw code, not a profile field.
    if (*code == kNoAnswerCode) return end(request_.answerMode ? 0 : modem_msg::NoAnswer);
    // An unmatched code keeps the wait going in answer mode or with skipUnused; otherwise the
    // session ends.
    if (request_.answerMode || profile_.skipUnused) return;
    end(modem_msg::BadConnectCode);
}

void ModemDialer::onConnect(int entry) {
    int speed = kConnectSpeeds[entry];
    // The port speed is switched only when it differs and fixBaud is off; entry 6 shows "9600
    // REL".
    if (speed != profile_.portBaud && !profile_.fixBaud) host_.setLineSpeed(speed);
    std::string text = std::to_string(speed);
    if (entry >= kFirstReliable) text += " REL";
    host_.status(modem_msg::OnLine, text);
    connected_ = true;
    state_ = Online;
    // What followed the connect line is the remote's: it goes to the terminal.
    std::vector<std::uint8_t> rest;
    // The swap moves every unread byte out and leaves in_ empty for any later claim.
    rest.swap(in_);
    digits_.clear();
    release(rest);
    host_.connected(speed);
}

// Trace with 3 seconds: after 18 ticks the countdown goes to 2 and shows "2", 18 later to 1, and
// 18 later it dials.
void ModemDialer::redialWait() {
    if (!passed()) return;
    // At or below 1 the wait is over: a wait of 0 or less still redials.
    if (countdown_ <= 1) {
        countdown_ = 0;
        state_ = request_.phoneSession ? DialPhone : Dial;
        return;
    }
    --countdown_;
    host_.status(modem_msg::WaitingToRedial, std::to_string(countdown_));
    deadline_ = kSecond;
    clock_ = 0;
}

void ModemDialer::stop() {
    // These states may have a call up or in progress, so they hang up; stops during hang-up are
    // ignored, and any other state ends at once with no message.
    if (connected_ || state_ == Dial || state_ == DialPhone || state_ == AwaitConnect ||
        state_ == AwaitRing || state_ == CarrierCheck) {
        beginHangUp();
        return;
    }
    if (state_ == HangUp1 || state_ == HangUp2 || state_ == HangUp3) return;
    end(0);
}

// The line is claimed again so modem answers come here; clearing connected_ stops the carrier
// watch from firing during the hang-up.
void ModemDialer::beginHangUp() {
    claim();
    connected_ = false;
    state_ = HangUp1;
    deadline_ = kGuardWait;
    clock_ = 0;
}

void ModemDialer::hangUpStep() {
    const std::string& cmd = profile_.disconnect;
    // The disconnect command is split at its first A: "+++ATH0" sends "+++" after 27 quiet ticks
    // and "ATH0" 27 ticks later. With no A, all of it goes first and the empty second part ends on
    // the next tick.
    std::size_t a = cmd.find_first_of("Aa");
    if (a == std::string::npos) a = cmd.size();
    if (state_ == HangUp1) {
        if (passed()) send(cmd.substr(0, a), kGuardWait, HangUp2);
    } else if (state_ == HangUp2) {
        if (!passed()) return;
        // Whatever answered the escape or an earlier command must not end the final wait.
        flush();
        send(cmd.substr(a), kOkWait, HangUp3);
    } else if (lastEmpty_ || readResult(true) || passed()) {
        end(0);
    }
}

void ModemDialer::carrierCheck(bool carrier) {
    // The check waits out the whole grace even if the carrier returns early: a loss at clock 100
    // sets the deadline to 136 and is decided from 137.
    if (clock_ <= deadline_) return;
    if (carrier) {
        state_ = saved_;
        return;
    }
    host_.carrierLost();
    beginHangUp();
    if (!request_.answerMode) host_.message(modem_msg::NoCarrier);
}

void ModemDialer::dialPhone(const std::string& number) {
    // Only an idle phone session dials; the number gets the global prefix and a fresh attempt
    // count.
    if (state_ != Idle || !request_.phoneSession) return;
    phoneNumber_ = ApplyGlobalPrefix(number, request_.globalPrefix);
    attemptsLeft_ = std::max(1, profile_.redialAttempts);
    flush();
    state_ = DialPhone;
}

void ModemDialer::releaseCall() {
    // Leading plus signs are dropped, so "+++ATH0" sends "ATH0" with no wait; a command of only
    // plus signs sends nothing.
    std::size_t first = profile_.disconnect.find_first_not_of('+');
    host_.status(modem_msg::Blank, {});
    send(first == std::string::npos ? std::string() : profile_.disconnect.substr(first), 0, Idle);
    host_.phoneIdle();
}

void ModemDialer::phoneToIdle() {
    flush();
    host_.status(modem_msg::Blank, {});
    state_ = Idle;
    host_.phoneIdle();
}

// Every ending goes through here: the buffers are emptied, the line released with no leftover and
// the host told, 0 meaning no message.
void ModemDialer::end(int messageId) {
    flush();
    connected_ = false;
    state_ = Idle;
    release();
    host_.disconnect(messageId);
}

} // namespace telvora::comm
