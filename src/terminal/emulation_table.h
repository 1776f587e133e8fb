// One dispatch table per emulation: what each control byte does in the plain output, and
// (for the emulations with a parser) what each ESC sequence and control-sequence final
// character does. A null entry means "not a final character" / "ignored".
#pragma once
#include "terminal/control_sequence.h"
#include "terminal/settings.h"

#include <array>
#include <cstdint>

namespace telvora::terminal {

class Terminal;

enum class ControlAction : std::uint8_t {
    Show, // drawn as the character set's glyph
    Ignore,
    Answerback,       // ENQ
    AnswerbackOrShow, // ENQ: the answerback if the session has one, else the glyph
    Bell,
    Backspace,  // destructive unless the session says otherwise
    CursorLeft, // a DEC terminal's backspace: never erases
    Tab,        // to the next multiple of the session's tab width
    TabStop,    // to the next tab stop, not past the last column
    LineFeed,
    ClearScreen, // form feed outside VT-102
    CarriageReturn,
    ShiftOut, // G1 in use
    ShiftIn,  // G0 in use
    Delete,   // destructive backspace
};

using EscapeHandler = void (*)(Terminal&);
using SequenceHandler = void (*)(Terminal&, ControlSequence&);

// Which parser reads the emulation's escape sequences.
enum class ParserKind : std::uint8_t { None, Ansi, Vt52 };

struct EmulationTable {
    Emulation emulation;
    ParserKind parser;
    std::uint8_t defaultAttribute;
    std::array<ControlAction, 32> controls;
    ControlAction del;
    std::array<EscapeHandler, 128> escape;   // the byte after ESC
    std::array<SequenceHandler, 128> finals; // the final byte of ESC [ ...
    bool graphicsSets;                       // ESC ( 0 changes the glyphs shown
    bool deferredWrap;                       // the last column waits for the next character
};

const EmulationTable& emulationTable(Emulation e);

} // namespace telvora::terminal
