// The terminal's view of a session's settings: emulation, screen size, line-end options,
// display filter and colours. The session layer fills one of these from its record.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::terminal {

// Emulation numbers as stored in a session record's `emulation` field.
enum class Emulation : std::uint8_t {
    Ansi = 0,
    AnsiBbs = 1,
    None = 2,
    Vidtex = 3,
    Vt102 = 4,
    Vt52 = 5
};

// "Ansi", "Ansi-BBS", "None", "Vidtex", "VT-102", "VT-52" (case-insensitive).
std::optional<Emulation> emulationFromName(std::string_view name);
std::string_view emulationName(Emulation e);

// Indexes into the 16-entry colour table (colors.h).
struct SessionColors {
    int character = 8;      // `colorChar`
    int screen = 15;        // `colorScreen`
    int bold = 0;           // `colorBold`; used by the Ansi emulations only when ansiBold is set
    int blink = 1;          // `colorBlink`
    bool ansiBold = false;  // a bold colour is set for the Ansi emulations
    int displayColors = 16; // 2, 8 or 16 (chooses the colour table)
};

struct TerminalSettings {
    Emulation emulation = Emulation::Ansi;
    int columns = 80;    // 80 or 132
    int scrollPages = 0; // 0..3: 25 + 72 x pages lines
    int tabWidth = 8;    // clamped to 1..columns where used
    bool autoWrap = true;
    bool crOnLf = false;                  // LF also returns to column 0
    bool lfOnCr = false;                  // CR also starts a new line
    bool nondestructiveBackspace = false; // `termFlags` bit 1
    std::string answerback;               // sent on ENQ, control notation already expanded
    bool noGraphicChars = false;          // clear bit 7 of received bytes
    std::array<bool, 32> displayFilter{}; // control bytes dropped before display
    bool oneCharDoubleClick = false;
    SessionColors colors;
};

} // namespace telvora::terminal
