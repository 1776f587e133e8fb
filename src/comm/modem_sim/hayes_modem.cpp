/*
 * Emulates the modem side of the Hayes command set as a byte-driven state machine. fromComputer
 * routes each byte by mode. In Command mode, commandByte waits for "AT", collects a line up to S3
 * and hands it to runCommands. In Dialing mode any byte aborts, and in Online mode bytes go out
 * through toRemote while the "+++" escape is watched. advance is the only clock: it completes the
 * escape, counts dials and answers down to finishDial, and repeats rings. Every result is framed
 * by emitText into out_, which takeOutput drains; connect and endCall raise onCallUp and
 * onCallDown.
 */
#include "comm/modem_sim/hayes_modem.h"

#include <cctype>
#include <cstdio>

namespace telvora::comm::modem {

namespace {

const char* verbalText(Result r) {
    switch (r) {
    case Result::Ok: return "OK";
    case Result::Connect: return "CONNECT";
    case Result::Ring: return "RING";
    case Result::NoCarrier: return "NO CARRIER";
    case Result::Error: return "ERROR";
    case Result::NoDialtone: return "NO DIALTONE";
    case Result::Busy: return "BUSY";
    case Result::NoAnswer: return "NO ANSWER";
    }
    return "ERROR";
}

// A decimal parameter after a command letter; absent digits read as 0, as on a Hayes modem.
int readNumber(const std::string& s, std::size_t& pos) {
    int n = 0;
    // The n < 100000 bound stops before int can overflow, and leftover digits stay at pos to be
    // read as commands. For example, "S0=1234567" reads 123456 and fails the 255 check with ERROR.
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && n < 100000) {
        n = n * 10 + (s[pos] - '0');
        ++pos;
    }
    return n;
}

// The extended connect codes of Hayes modems by carrier speed.
int connectCodeFor(int speed) {
    switch (speed) {
    case 1200: return 5;
    case 2400: return 10;
    case 4800: return 11;
    case 9600: return 12;
    case 14400: return 15;
    case 19200: return 16;
    // Any other speed gets code 1, the plain CONNECT.
    default: return 1;
    }
}

} // namespace

HayesModem::HayesModem() {
    reset();
}

void HayesModem::reset() {
    // S2 '+' is the escape character, S3 CR ends a line, S4 is LF and S5 backspace; S12 = 50 makes
    // guardMs() 50 * 20 = 1000 ms. Only registers and settings change here: mode, call state,
    // ringing and dial counts are kept.
    s_.fill(0);
    s_[2] = '+';
    s_[3] = '\r';
    s_[4] = '\n';
    s_[5] = 8;
    s_[6] = 2;
    s_[7] = 50;
    s_[8] = 2;
    s_[9] = 6;
    s_[10] = 14;
    s_[11] = 95;
    s_[12] = 50;
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    xLevel_ = 4;
    // &C0 makes dcd() report carrier even with no call up.
    dcdMode_ = 0;
    dtrMode_ = 0;
    speakerVol_ = 1;
    speakerMode_ = 1;
}

std::vector<std::uint8_t> HayesModem::takeOutput() {
    std::vector<std::uint8_t> out;
    // Swapping hands back everything queued and leaves out_ empty for the next batch.
    out.swap(out_);
    return out;
}

bool HayesModem::dcd() const {
    return dcdMode_ == 0 || callUp_;
}

int HayesModem::dialCount(const std::string& number) const {
    auto it = dials_.find(number);
    return it == dials_.end() ? 0 : it->second;
}

void HayesModem::setDtr(bool on) {
    // Only a high-to-low edge acts. &D1 drops an online call to command mode with OK and leaves it
    // up. &D2 and &D3 hang up without NO CARRIER, and &D3 then restores defaults; &D0 does
    // nothing.
    bool dropped = dtr_ && !on;
    dtr_ = on;
    if (!dropped) return;
    if (dtrMode_ == 1 && mode_ == Mode::Online) {
        mode_ = Mode::Command;
        emitResult(Result::Ok);
    } else if (dtrMode_ >= 2 && callUp_) {
        endCall(false);
    }
    if (dtrMode_ == 3) reset();
}

void HayesModem::fromComputer(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        switch (mode_) {
        case Mode::Online: onlineByte(b); break;
        case Mode::Dialing:
            // Any key while the modem dials or answers ends the attempt.
            mode_ = Mode::Command;
            // The aborting byte is neither echoed nor run as a command.
            emitResult(Result::NoCarrier);
            break;
        case Mode::Command: commandByte(b); break;
        }
    }
}

void HayesModem::commandByte(std::uint8_t b) {
    // Echo comes before parsing, so bytes outside an AT line echo too.
    if (echo_) out_.push_back(b);
    char c = static_cast<char>(std::toupper(b));
    if (!collecting_) {
        // sawA_ remembers that the previous byte was 'A' in either case, so "AT" opens a line and
        // "A/" reruns lastLine_ at once, with no CR. The "AT" itself never enters line_.
        if (sawA_ && c == 'T') {
            collecting_ = true;
            line_.clear();
            lineOverflow_ = false;
        } else if (sawA_ && c == '/') {
            sawA_ = false;
            executeLine(lastLine_);
            return;
        }
        sawA_ = (c == 'A');
        return;
    }
    // S3 and S5 are tested before the control-character filter below, which would otherwise throw
    // away CR (13) and backspace (8).
    if (b == s_[3]) {
        collecting_ = false;
        sawA_ = false;
        // An overlong line answers ERROR and is not kept for "A/".
        if (lineOverflow_) {
            emitResult(Result::Error);
            return;
        }
        lastLine_ = line_;
        executeLine(line_);
        return;
    }
    if (b == s_[5]) {
        if (!line_.empty()) line_.pop_back();
        return;
    }
    // Other control characters and spaces are dropped, so "AT D 555" runs as "ATD555".
    if (b < 0x20 || b == ' ') return;
    // Past kMaxCommandLine (64) characters, further bytes are only flagged, not stored.
    if (line_.size() >= kMaxCommandLine) {
        lineOverflow_ = true;
        return;
    }
    line_.push_back(static_cast<char>(b));
}

void HayesModem::executeLine(const std::string& line) {
    std::size_t pos = 0;
    // Nothing is emitted on nullopt, because a dial, answer or O reports on its own.
    if (auto r = runCommands(line, pos)) emitResult(*r);
}

std::optional<Result> HayesModem::runCommands(const std::string& cmds, std::size_t& pos) {
    while (pos < cmds.size()) {
        // Commands run left to right. An error stops the line, but earlier commands keep their
        // effect, so "E0X9" turns echo off and still answers ERROR.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(cmds[pos++])));
        // target is written only on success, so X9 leaves xLevel_ as it was; an absent number
        // reads as 0.
        auto param = [&](int max, int& target) {
            int n = readNumber(cmds, pos);
            if (n > max) return false;
            target = n;
            return true;
        };
        int n = 0;
        switch (c) {
        case 'E':
            if (!param(1, n)) return Result::Error;
            echo_ = n != 0;
            break;
        case 'V':
            if (!param(1, n)) return Result::Error;
            verbose_ = n != 0;
            break;
        case 'Q':
            if (!param(1, n)) return Result::Error;
            quiet_ = n != 0;
            break;
        case 'X':
            if (!param(4, xLevel_)) return Result::Error;
            break;
        case 'L':
            if (!param(3, speakerVol_)) return Result::Error;
            break;
        case 'M':
            if (!param(3, speakerMode_)) return Result::Error;
            break;
        case 'I':
        case 'T': // tone or pulse as the default dial method: one line, no difference here
        // These commands' parameters are read and ignored.
        case 'P': readNumber(cmds, pos); break;
        case 'Z':
            readNumber(cmds, pos);
            reset();
            // Z answers OK at once, and nothing after it on the line runs.
            return Result::Ok;
        case '&': {
            if (pos >= cmds.size()) return Result::Error;
            char sub = static_cast<char>(std::toupper(static_cast<unsigned char>(cmds[pos++])));
            if (sub == 'C') {
                if (!param(1, dcdMode_)) return Result::Error;
            } else if (sub == 'D') {
                if (!param(3, dtrMode_)) return Result::Error;
            } else if (sub == 'F') {
                readNumber(cmds, pos);
                reset();
            } else {
                return Result::Error;
            }
            break;
        }
        case 'S': {
            int reg = readNumber(cmds, pos);
            // "S=5" sets S0, since missing register digits read as 0. "S12?" prints the value as
            // three digits, for example "050".
            if (reg >= kRegisters || pos >= cmds.size()) return Result::Error;
            char op = cmds[pos++];
            if (op == '=') {
                int v = readNumber(cmds, pos);
                if (v > 255) return Result::Error;
                s_[static_cast<std::size_t>(reg)] = v;
            } else if (op == '?') {
                char text[8];
                std::snprintf(text, sizeof text, "%03d", s_[static_cast<std::size_t>(reg)]);
                emitText(text, -1);
            } else {
                return Result::Error;
            }
            break;
        }
        case 'H':
            if (!param(1, n)) return Result::Error;
            // H0 hangs up without NO CARRIER and the line then ends with OK; H1 changes nothing.
            if (n == 0 && callUp_) endCall(false);
            break;
        case 'O':
            readNumber(cmds, pos);
            if (!callUp_) return Result::NoCarrier;
            mode_ = Mode::Online;
            // O resumes a call still up after an escape, repeats pending_'s connect text and
            // restarts the escape's quiet time.
            lastDataMs_ = nowMs_;
            emitConnect(pending_);
            return std::nullopt;
        case 'A':
            if (!ringing_) return Result::NoCarrier;
            ringing_ = false;
            // Answering reuses the dial countdown with the caller's delay. pendingBusy_ is cleared
            // so busyTimes never applies, and dialing_ is emptied so onCallUp receives "". Nothing
            // after A on the line runs.
            pending_ = incoming_;
            pendingBusy_ = false;
            returnToCommand_ = false;
            dialing_.clear();
            mode_ = Mode::Dialing;
            dialRemainingMs_ = incoming_.delayMs;
            return std::nullopt;
        case 'D':
            // The rest of the line is the dial string, so later letters are not commands. "ATD;"
            // with no digits leaves the mode alone and answers OK.
            startDial(cmds.substr(pos));
            pos = cmds.size();
            if (mode_ != Mode::Dialing) return Result::Ok;
            return std::nullopt;
        default: return Result::Error;
        }
    }
    return Result::Ok;
}

void HayesModem::startDial(const std::string& dialString) {
    std::string number;
    returnToCommand_ = false;
    for (char c : dialString) {
        // Only digits, '*' and '#' form the number, and other characters such as T, W or dashes
        // are skipped. A ';' anywhere asks for command mode instead of a call.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#')
            number.push_back(c);
        if (c == ';') returnToCommand_ = true;
    }
    if (number.empty() && returnToCommand_) return; // "ATD;": nothing to dial
    lastNumber_ = number;
    dialing_ = number;
    // The count rises before the check, so busyTimes 2 gives BUSY on the first and second dial of
    // that number and the outcome on the third. Numbers with no scenario take defaultScenario_.
    int count = ++dials_[number];
    auto it = scenarios_.find(number);
    pending_ = it == scenarios_.end() ? defaultScenario_ : it->second;
    pendingBusy_ = count <= pending_.busyTimes;
    mode_ = Mode::Dialing;
    dialRemainingMs_ = pending_.delayMs;
}

void HayesModem::finishDial() {
    using O = Scenario::Outcome;
    // The mode goes back to Command before any result is emitted; only Silence and Connect change
    // it again.
    mode_ = Mode::Command;
    if (pendingBusy_) {
        // BUSY is an X3 and X4 result, and lower levels say NO CARRIER.
        emitResult(xLevel_ >= 3 ? Result::Busy : Result::NoCarrier);
        return;
    }
    switch (pending_.outcome) {
    case O::NoDialtone:
        // NO DIALTONE is reported at X2 and X4 only.
        emitResult(xLevel_ == 2 || xLevel_ == 4 ? Result::NoDialtone : Result::NoCarrier);
        return;
    case O::NoCarrier: emitResult(Result::NoCarrier); return;
    case O::NoAnswer: emitResult(Result::NoAnswer); return;
    case O::Silence:
        mode_ = Mode::Dialing;
        // Silence keeps the modem dialing for 2^30 ms, about 12 days, so in practice only a byte
        // from the computer ends it.
        dialRemainingMs_ = 1 << 30;
        return;
    case O::Connect:
        // With ';' no call comes up, and the modem answers OK in command mode.
        if (returnToCommand_) {
            emitResult(Result::Ok);
            return;
        }
        connect(pending_);
        return;
    }
}

void HayesModem::connect(const Scenario& s) {
    callUp_ = true;
    mode_ = Mode::Online;
    // The escape's guard time counts from the connect, and onCallUp runs after CONNECT is already
    // queued.
    lastDataMs_ = nowMs_;
    plusCount_ = 0;
    emitConnect(s);
    if (onCallUp) onCallUp(dialing_);
}

void HayesModem::endCall(bool report) {
    bool wasUp = callUp_;
    callUp_ = false;
    mode_ = Mode::Command;
    plusCount_ = 0;
    if (report) emitResult(Result::NoCarrier);
    // onCallDown fires only if a call was actually up, so ending a call twice notifies once.
    if (wasUp && onCallDown) onCallDown();
}

void HayesModem::onlineByte(std::uint8_t b) {
    // quietFor is the gap since the previous byte, taken before lastDataMs_ moves.
    long quietFor = nowMs_ - lastDataMs_;
    lastDataMs_ = nowMs_;
    // An S2 of 128 or above turns the escape off.
    bool escapeChar = s_[2] < 128 && b == s_[2];
    if (!escapeChar) {
        plusCount_ = 0;
    } else if (plusCount_ == 0) {
        // The escape counts only after a guard time of silence...
        plusCount_ = quietFor >= guardMs() ? 1 : 0;
        lastPlusMs_ = nowMs_;
    } else if (plusCount_ < 3 && nowMs_ - lastPlusMs_ < guardMs()) {
        ++plusCount_;
        lastPlusMs_ = nowMs_;
    } else {
        plusCount_ = 0;
    }
    // Every byte, including the pluses, still goes to the remote end.
    if (toRemote) toRemote(std::span<const std::uint8_t>(&b, 1));
}

void HayesModem::advance(int ms) {
    nowMs_ += ms;
    // ...and takes effect after another guard time with nothing following it.
    if (mode_ == Mode::Online && plusCount_ == 3 && nowMs_ - lastPlusMs_ >= guardMs()) {
        // For example, with S12 = 50 the sequence is a '+' after 1 s of quiet, two more each
        // within 1 s, then 1 s with no byte. The modem then leaves the call up and answers OK.
        plusCount_ = 0;
        mode_ = Mode::Command;
        emitResult(Result::Ok);
    }
    if (mode_ == Mode::Dialing) {
        // One advance finishes the dial at most once, and Silence re-arms the countdown.
        dialRemainingMs_ -= ms;
        if (dialRemainingMs_ <= 0) finishDial();
    }
    if (ringing_) {
        ringTimerMs_ -= ms;
        // RING repeats every 6000 ms while ringing_ stays set.
        if (ringTimerMs_ <= 0) ring(incoming_);
    }
}

void HayesModem::ring(Scenario incoming) {
    // A ring is ignored during a call or while dialing. S1 counts one series of rings from zero
    // and stops at 255.
    if (callUp_ || mode_ != Mode::Command) return;
    if (!ringing_) s_[1] = 0;
    ringing_ = true;
    incoming_ = incoming;
    ringTimerMs_ = 6000;
    s_[1] = s_[1] < 255 ? s_[1] + 1 : 255;
    emitResult(Result::Ring);
    // With S0 = 2, the second RING runs "A" as if typed; S0 = 0 never answers.
    if (s_[0] > 0 && s_[1] >= s_[0]) {
        std::string answer = "A";
        std::size_t pos = 0;
        if (auto r = runCommands(answer, pos)) emitResult(*r);
    }
}

void HayesModem::fromRemote(std::span<const std::uint8_t> bytes) {
    // Remote bytes are dropped unless the modem is online, including while a call waits in command
    // mode after an escape.
    if (callUp_ && mode_ == Mode::Online) out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void HayesModem::remoteHangUp() {
    if (callUp_) endCall(true);
}

void HayesModem::emitConnect(const Scenario& s) {
    // X0 gives the bare CONNECT with code 1. Otherwise the default scenario prints "CONNECT 2400"
    // with code 10.
    if (xLevel_ == 0) {
        emitResult(Result::Connect);
        return;
    }
    std::string text = s.connectText.empty() ? "CONNECT " + std::to_string(s.speed) : s.connectText;
    emitText(text, s.connectCode >= 0 ? s.connectCode : connectCodeFor(s.speed));
}

void HayesModem::emitResult(Result r) {
    emitText(verbalText(r), static_cast<int>(r));
}

// Verbal results are framed CR LF ... CR LF; numeric ones are the number and CR (S3, S4).
void HayesModem::emitText(const std::string& verbal, int code) {
    // Q1 silences every result, S-register values included, while echo still goes out.
    if (quiet_) return;
    std::string cr(1, static_cast<char>(s_[3]));
    std::string lf(1, static_cast<char>(s_[4]));
    if (code < 0) { // an S-register's value: always framed as text
        emitRaw(verbose_ ? cr + lf + verbal + cr + lf : verbal + cr + lf);
        return;
    }
    // For example, a numeric OK is "0\r", while the verbose form is "\r\nOK\r\n".
    emitRaw(verbose_ ? cr + lf + verbal + cr + lf : std::to_string(code) + cr);
}

void HayesModem::emitRaw(const std::string& s) {
    out_.insert(out_.end(), s.begin(), s.end());
}

} // namespace telvora::comm::modem
