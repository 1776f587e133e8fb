/*
 * Decodes server bytes one at a time in decode, keeping its place in state_, verb_, sub_,
 * subOverflow_ and afterCr_ between calls, so input may arrive split anywhere. Negotiation verbs
 * go to command, which moves per-option states in us_ and him_ and writes at most one answer each.
 * When we start performing NAWS, enabledOurs sends the window size. Finished subnegotiations go to
 * subnegotiation, which answers only TERMINAL-TYPE SEND. Encoding keeps no state of its own; the
 * only thing it reads is whether our BINARY is on.
 */
#include "platform/telnet_codec.h"

#include <cctype>

namespace telvora::platform::telnet {

namespace {

using S = OptionState;

constexpr std::uint8_t kCr = 13, kLf = 10, kNul = 0;

// Options we perform when the server sends DO; a DO for any other option is answered WONT.
bool weAgreeToDo(std::uint8_t option) {
    return option == kBinary || option == kSuppressGoAhead || option == kTerminalType ||
           option == kWindowSize;
}

// Options the server may perform after its WILL; ECHO is accepted only in this direction.
bool weAgreeTheyDo(std::uint8_t option) {
    return option == kBinary || option == kSuppressGoAhead || option == kEcho;
}

void put(std::vector<std::uint8_t>& wire, std::uint8_t verb, std::uint8_t option) {
    wire.insert(wire.end(), {IAC, verb, option});
}

// One byte inside a subnegotiation: IAC is doubled there too.
void putEscaped(std::vector<std::uint8_t>& wire, std::uint8_t b) {
    wire.push_back(b);
    if (b == IAC) wire.push_back(IAC);
}

// NAWS carries 16-bit sizes: 70000 becomes 65535 and -3 becomes 0.
std::uint16_t clampedSize(int n) {
    return static_cast<std::uint16_t>(n < 0 ? 0 : n > 0xffff ? 0xffff : n);
}

} // namespace

// The type is cut to 40 characters before upper-casing, and an empty type becomes "DUMB".
std::string TerminalTypeName(const TerminalIdentity& t) {
    std::string name = t.type.empty() ? std::string("dumb") : t.type;
    if (name.size() > 40) name.resize(40);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

Codec::Codec(TerminalIdentity terminal) : terminal_(std::move(terminal)) {}

// Each state is set to WantYes before its request goes out, so the server's agreeing WILL or DO
// moves it to Yes in command without a second answer.
void Codec::start(std::vector<std::uint8_t>& wire) {
    for (std::uint8_t option : {kBinary, kTerminalType, kWindowSize}) {
        us_[option] = S::WantYes;
        put(wire, WILL, option);
    }
    for (std::uint8_t option : {kBinary, kSuppressGoAhead}) {
        him_[option] = S::WantYes;
        put(wire, DO, option);
    }
}

void Codec::decode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& data,
                   std::vector<std::uint8_t>& replies) {
    for (std::uint8_t b : in) {
        switch (state_) {
        case State::Data:
            if (b == IAC) {
                state_ = State::Iac;
            } else if (afterCr_ && b == kNul) {
                afterCr_ = false; // CR NUL is a lone CR
            } else {
                // For CR LF, afterCr_ becomes true at CR and false again at LF, which is kept as
                // data.
                afterCr_ = b == kCr && !binaryIn();
                data.push_back(b);
            }
            break;
        case State::Iac:
            state_ = State::Data;
            afterIac(b, data);
            break;
        case State::Verb:
            state_ = State::Data;
            command(verb_, b, replies);
            break;
        case State::Sub:
            if (b == IAC) {
                state_ = State::SubIac;
            } else if (sub_.size() < kMaxSubnegotiation) {
                sub_.push_back(b);
            } else {
                subOverflow_ = true;
            }
            break;
        case State::SubIac:
            if (b == IAC) {
                state_ = State::Sub;
                if (sub_.size() < kMaxSubnegotiation)
                    sub_.push_back(IAC);
                else
                    subOverflow_ = true;
            } else if (b == SE) {
                state_ = State::Data;
                if (!subOverflow_) subnegotiation(replies);
            } else {
                // A command inside a subnegotiation cuts it short and counts as if it came
                // after it.
                state_ = State::Data;
                afterIac(b, data);
            }
            break;
        }
    }
}

void Codec::afterIac(std::uint8_t b, std::vector<std::uint8_t>& data) {
    // A doubled IAC is the data byte 255, so a NUL that follows it no longer pairs with an earlier
    // CR.
    if (b == IAC) {
        afterCr_ = false;
        data.push_back(IAC);
    } else if (b == DO || b == DONT || b == WILL || b == WONT) {
        verb_ = b;
        state_ = State::Verb;
    } else if (b == SB) {
        sub_.clear();
        subOverflow_ = false;
        state_ = State::Sub;
    } // NOP, DM, GA, BRK, AYT...: nothing for a client to do
}

// RFC 1143 without the queue bits: every request that would change the state is answered
// once, and nothing is answered that would not change it.
void Codec::command(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& replies) {
    if (verb == WILL || verb == WONT) {
        S& s = him_[option];
        if (verb == WILL) {
            if (s == S::No) {
                if (weAgreeTheyDo(option)) {
                    s = S::Yes;
                    put(replies, DO, option);
                } else {
                    put(replies, DONT, option);
                }
            } else if (s == S::WantNo) {
                // From WantYes or Yes the option becomes or stays Yes, and nothing is answered.
                s = S::No; // the server refused our DONT: it is off all the same
            } else {
                s = S::Yes;
            }
            // Once BINARY input is on, a CR seen just before no longer swallows the next NUL.
            if (option == kBinary && s == S::Yes) afterCr_ = false;
        } else {
            // A WONT is answered only when the option was Yes; WantYes or WantNo falls to No
            // silently.
            if (s == S::Yes) put(replies, DONT, option);
            s = S::No;
        }
        return;
    }
    S& s = us_[option];
    if (verb == DO) {
        if (s == S::No) {
            if (weAgreeToDo(option)) {
                s = S::Yes;
                put(replies, WILL, option);
                enabledOurs(option, replies);
            } else {
                put(replies, WONT, option);
            }
        } else if (s == S::WantNo) {
            s = S::No;
        } else if (s == S::WantYes) {
            s = S::Yes;
            enabledOurs(option, replies);
        }
    } else {
        if (s == S::Yes) put(replies, WONT, option);
        s = S::No;
    }
}

void Codec::enabledOurs(std::uint8_t option, std::vector<std::uint8_t>& replies) {
    if (option == kWindowSize) sendWindowSize(replies);
}

void Codec::subnegotiation(std::vector<std::uint8_t>& replies) {
    // Only a two-byte TERMINAL-TYPE SEND is answered, and only after we have agreed to WILL
    // TERMINAL-TYPE.
    if (sub_.size() == 2 && sub_[0] == kTerminalType && sub_[1] == kTypeSend &&
        us_[kTerminalType] == S::Yes) {
        replies.insert(replies.end(), {IAC, SB, kTerminalType, kTypeIs});
        for (char c : TerminalTypeName(terminal_))
            putEscaped(replies, static_cast<std::uint8_t>(c));
        replies.insert(replies.end(), {IAC, SE});
    }
}

void Codec::sendWindowSize(std::vector<std::uint8_t>& wire) const {
    // 80 columns and 24 rows go out as 00 50 00 18; a byte of 255 in a size is doubled.
    const std::uint16_t w = clampedSize(terminal_.columns), h = clampedSize(terminal_.rows);
    wire.insert(wire.end(), {IAC, SB, kWindowSize});
    for (std::uint16_t v : {w, h}) {
        putEscaped(wire, static_cast<std::uint8_t>(v >> 8));
        putEscaped(wire, static_cast<std::uint8_t>(v & 0xff));
    }
    wire.insert(wire.end(), {IAC, SE});
}

void Codec::setTerminal(const TerminalIdentity& t, std::vector<std::uint8_t>& wire) {
    // A change of type alone sends nothing; the new name is given at the server's next SEND.
    const bool resized = t.rows != terminal_.rows || t.columns != terminal_.columns;
    terminal_ = t;
    if (resized && us_[kWindowSize] == S::Yes) sendWindowSize(wire);
}

void Codec::encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire,
                   std::vector<std::size_t>* ends) const {
    const bool binary = binaryOut();
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t b = data[i];
        wire.push_back(b);
        // A CR at the end of `data` gets a NUL even if the next call begins with LF, because the
        // look-ahead stops at the span's end.
        if (b == IAC)
            wire.push_back(IAC);
        else if (b == kCr && !binary && !(i + 1 < data.size() && data[i + 1] == kLf))
            wire.push_back(kNul);
        // ends counts the escape bytes with their data byte, so a send cut between them maps to
        // that byte.
        if (ends) ends->push_back(wire.size());
    }
}

void Codec::encodeBreak(std::vector<std::uint8_t>& wire) {
    wire.insert(wire.end(), {IAC, BRK});
}

} // namespace telvora::platform::telnet
