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

// The session's colours: indexes 0..15 into the display's own palette (the standard VGA
// order: 0 black, 7 light grey, 8 dark grey, 15 white; see colors.h).
struct SessionColors {
    int character = 15; // `colorChar`
    int screen = 0;     // `colorScreen`
    int bold = 11;      // `colorBold`
    int blink = 11;     // `colorBlink`
    // The Ansi emulations draw bold in the bold colour only on displays of 5 to 15
    // colours; on others ESC [ 1 m just brightens the foreground.
    bool ansiBold = false;
    int displayColors = 16; // 2, 8 or 16 (chooses the emulation colour table)
    // Ansi: blinking cells are drawn with a bright background instead of blinking ("iCE
    // colours", as BBS art made for a PC screen with blinking switched off expects).
    bool iceColors = false;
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
    // VT-102 and None: the host's text is UTF-8; keys and pastes are sent as UTF-8.
    bool utf8 = false;
    // The option applies to this emulation.
    bool utf8Active() const {
        return utf8 && (emulation == Emulation::Vt102 || emulation == Emulation::None);
    }
    SessionColors colors;
};

} // namespace telvora::terminal
