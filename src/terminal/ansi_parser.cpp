// Sequence states: ESC always restarts; after ESC one byte picks the action or the next
// state; a control sequence collects bytes until its final character (ECMA-48: "@" to "~")
// and is done by the emulation's table if the table knows it.
#include "terminal/ansi_parser.h"

#include "terminal/emulation_table.h"
#include "terminal/terminal.h"

namespace telvora::terminal {

void AnsiParser::feed(std::uint8_t b, Terminal& t, const EmulationTable& table) {
    if (b == 27) {
        state_ = State::Escape;
        seq_.clear();
        return;
    }
    switch (state_) {
    case State::Ground: return; // the terminal hands over only ESC and bytes of a sequence
    case State::Escape: escape(b, t, table); return;
    case State::DesignateG0:
    case State::DesignateG1:
        t.designate(state_ == State::DesignateG0 ? 0 : 1, b);
        state_ = State::Ground;
        return;
    case State::DesignateG2G3: // sets this terminal cannot invoke; the final byte is no text
        state_ = State::Ground;
        return;
    case State::LineSize:
        t.setLineSize(b);
        state_ = State::Ground;
        return;
    case State::Control:
    case State::ControlIgnore: control(b, t, table); return;
    }
}

void AnsiParser::escape(std::uint8_t b, Terminal& t, const EmulationTable& table) {
    state_ = State::Ground;
    switch (b) {
    case '(': state_ = State::DesignateG0; return;
    case ')': state_ = State::DesignateG1; return;
    case '*':
    case '+': state_ = State::DesignateG2G3; return;
    case '#': state_ = State::LineSize; return;
    case '[': state_ = State::Control; return;
    default: break;
    }
    if (b < 128 && table.escape[b]) table.escape[b](t);
}

// Any byte from "@" to "~" ends a control sequence; one the emulation does not know is
// taken and ignored, so the bytes after it are not lost. A sequence too long to keep is
// read to its end and ignored.
void AnsiParser::control(std::uint8_t b, Terminal& t, const EmulationTable& table) {
    const bool final = b >= 0x40 && b <= 0x7E;
    if (state_ == State::ControlIgnore) {
        if (final) state_ = State::Ground;
        return;
    }
    if (!seq_.append(static_cast<char>(b))) {
        state_ = final ? State::Ground : State::ControlIgnore;
        return;
    }
    if (!final) return;
    state_ = State::Ground;
    if (SequenceHandler h = table.finals[b]) {
        seq_.rewind();
        h(t, seq_);
    }
}

} // namespace telvora::terminal
