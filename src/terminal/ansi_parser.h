// The escape-sequence parser shared by Ansi, Ansi-BBS and VT-102 (ECMA-48 / ANSI X3.64
// syntax as the DEC VT-102 uses it). It keeps the sequence state across calls, so a
// sequence may be split anywhere; the emulation's table decides what each sequence does.
#pragma once
#include "terminal/control_sequence.h"

#include <cstdint>

namespace telvora::terminal {

class Terminal;
struct EmulationTable;

class AnsiParser {
public:
    enum class State : std::uint8_t {
        Ground = 0,        // no sequence
        Escape = 1,        // after ESC
        DesignateG0 = 2,   // after ESC (
        DesignateG1 = 3,   // after ESC )
        LineSize = 4,      // after ESC #
        Control = 5,       // after ESC [
        DesignateG2G3 = 6, // after ESC * or ESC +: the set is taken and not used
        ControlIgnore = 7, // a control sequence too long to keep, read to its final byte
    };

    bool inProgress() const { return state_ != State::Ground; }
    State state() const { return state_; }
    void reset() { state_ = State::Ground; }
    // One byte of a sequence (or the ESC that starts one).
    void feed(std::uint8_t b, Terminal& t, const EmulationTable& table);

private:
    void escape(std::uint8_t b, Terminal& t, const EmulationTable& table);
    void control(std::uint8_t b, Terminal& t, const EmulationTable& table);

    State state_ = State::Ground;
    ControlSequence seq_;
};

} // namespace telvora::terminal
