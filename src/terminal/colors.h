// The 16-entry colour table (three forms by the display's colour count) and the mapping
// from a cell's attribute byte to the colours and font it is drawn with, per emulation.
#pragma once
#include "terminal/settings.h"

#include <array>
#include <cstdint>

namespace telvora::terminal {

using Rgb = std::uint32_t; // 0xRRGGBB

// Slots: 0 white, 1 yellow, 2 blue, 3 green, 4 red, 5 cyan, 6 magenta, 7 dark grey,
// 8 light grey, 9..14 the dark forms of yellow, blue, green, red, cyan, magenta, 15 black.
using ColorTable = std::array<Rgb, 16>;
const ColorTable& colorTable(int displayColors); // 2, 8 or 16 (anything else: 16)

// The display's own 16-colour palette, which the session's colour numbers index: the VGA
// order 0 black, 1 dark red, 2 dark green, 3 dark yellow, 4 dark blue, 5 dark magenta,
// 6 dark cyan, 7 light grey, 8 dark grey, 9 red, 10 green, 11 yellow, 12 blue,
// 13 magenta, 14 cyan, 15 white.
const ColorTable& devicePalette();
Rgb sessionColor(int index);
// The slot of the 16-entry colour table nearest to `rgb`.
int nearestSlot(Rgb rgb);

// Ansi attribute byte: bit 0 bright, bit 1 underline, bits 2..4 foreground code
// (0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white), bits 5..7
// background code (cyan 5 and magenta 6 swapped against the foreground code).
constexpr std::uint8_t kAnsiDefaultAttribute = 28; // white on black
int ansiForegroundSlot(int code, bool bright);
int ansiBackgroundSlot(int code);
// The foreground code and bright flag whose slot is `slot`, so that a colour chosen by
// slot number can be stored in the attribute's foreground field.
struct AnsiForeground {
    int code;
    bool bright;
};
AnsiForeground ansiForegroundForSlot(int slot);

// VT-102 attribute bits.
enum Vt102Attr : std::uint8_t { VtBold = 1, VtUnderline = 2, VtBlink = 4, VtReverse = 8 };

struct CellStyle {
    Rgb foreground;
    Rgb background;
    bool underline;
};

// The colours of an Ansi cell as foreground codes (0 black 1 red 2 green 3 yellow 4 blue
// 5 magenta 6 cyan 7 white) with their bright flags, after reverse video and, with iCE
// colours, blink as a bright background. `marks` holds the cell's blink (1) and reverse (2).
struct AnsiColors {
    int foreground = 7;
    bool foregroundBright = false;
    int background = 0;
    bool backgroundBright = false;
    bool reverse = false;
};
AnsiColors ansiCellColors(std::uint8_t attr, std::uint8_t marks, bool iceColors);

// How a cell with attribute `attr` (and marks) is drawn under emulation `e` and the session
// colours.
CellStyle cellStyle(std::uint8_t attr, Emulation e, const SessionColors& colors,
                    std::uint8_t marks = 0);

} // namespace telvora::terminal
