// Colour tables and attribute decoding for painting.
#include "terminal/colors.h"

#include <utility>

namespace telvora::terminal {

namespace {
constexpr ColorTable kColors16 = {0xFFFFFF, 0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                  0xFF00FF, 0x414141, 0xDFDFDF, 0x7F7F00, 0x00007F, 0x007F00,
                                  0x7F0000, 0x007F7F, 0x7F007F, 0x000000};
constexpr ColorTable kColors8 = {0xFFFFFF, 0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                 0xFF00FF, 0x000000, 0xFFFFFF, 0xFFFF00, 0x0000FF, 0x00FF00,
                                 0xFF0000, 0x00FFFF, 0xFF00FF, 0x000000};
constexpr ColorTable kColors2 = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000,
                                 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                 0x000000, 0x000000, 0x000000, 0x000000};

constexpr ColorTable kVgaPalette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Each row maps an Ansi colour code (0 to 7) to a slot of the colour table: red (code 1) is slot
// 12 when plain and slot 4 when bright; the two foreground rows together use all 16 slots once.
constexpr std::array<int, 8> kForeground = {15, 12, 11, 9, 10, 14, 13, 8};
constexpr std::array<int, 8> kForegroundBright = {7, 4, 3, 1, 2, 6, 5, 0};
// Like the plain foreground row but with the slots at codes 5 and 6 swapped, to match the
// background field's own code order.
constexpr std::array<int, 8> kBackground = {15, 12, 11, 9, 10, 13, 14, 8};

// Masking keeps any int within the table: 17 gives slot 1, and -1 gives 15.
int slotIndex(int slot) {
    return slot & 15;
}
} // namespace

const ColorTable& colorTable(int displayColors) {
    if (displayColors == 2) return kColors2;
    if (displayColors == 8) return kColors8;
    return kColors16;
}

const ColorTable& devicePalette() {
    return kVgaPalette;
}

// The index is masked, so an out-of-range session colour wraps instead of reading past the
// palette.
Rgb sessionColor(int index) {
    return kVgaPalette[slotIndex(index)];
}

// Squared distance over the three channels against the 16-colour table; bestDistance of -1 means
// no candidate yet, and because the comparison is strict, a tie keeps the lower slot.
int nearestSlot(Rgb rgb) {
    auto channel = [](Rgb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        long d = 0;
        for (int shift : {0, 8, 16}) {
            long diff =
                channel(kColors16[static_cast<std::size_t>(i)], shift) - channel(rgb, shift);
            d += diff * diff;
        }
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int ansiForegroundSlot(int code, bool bright) {
    return bright ? kForegroundBright[code & 7] : kForeground[code & 7];
}

int ansiBackgroundSlot(int code) {
    return kBackground[code & 7];
}

// Searches the plain row before the bright one at each code, so slot 15 gives code 0, not bright.
AnsiForeground ansiForegroundForSlot(int slot) {
    slot = slotIndex(slot);
    for (int code = 0; code < 8; ++code) {
        if (kForeground[code] == slot) return {code, false};
        if (kForegroundBright[code] == slot) return {code, true};
    }
    return {7, false}; // unreachable: the two rows cover all 16 slots
}

// Example: the default attribute 28 gives foreground code 7, not bright, and background code 0.
AnsiColors ansiCellColors(std::uint8_t attr, std::uint8_t marks, bool iceColors) {
    AnsiColors c;
    c.foreground = (attr >> 2) & 7;
    c.foregroundBright = (attr & 1) != 0;
    const int bg = (attr >> 5) & 7;
    c.background = bg == 5 ? 6 : bg == 6 ? 5 : bg; // the background code swaps cyan and magenta
    // Blink is shown as a bright background only with iCE colours; otherwise the background is
    // never bright.
    c.backgroundBright = iceColors && (marks & 1) != 0;
    c.reverse = (marks & 2) != 0;
    // Reversed, the colours trade places; brightness stays with its place.
    if (c.reverse) std::swap(c.foreground, c.background);
    return c;
}

CellStyle cellStyle(std::uint8_t attr, Emulation e, const SessionColors& colors,
                    std::uint8_t marks) {
    const ColorTable& t = colorTable(colors.displayColors);
    Rgb ch = sessionColor(colors.character);
    Rgb scr = sessionColor(colors.screen);
    bool ansiBits = e == Emulation::Ansi || e == Emulation::AnsiBbs ||
                    (e == Emulation::Vidtex && (attr & 2) != 0);
    if (ansiBits) {
        const AnsiColors c = ansiCellColors(attr, marks, colors.iceColors);
        Rgb fg = t[ansiForegroundSlot(c.foreground, c.foregroundBright)];
        // The background goes through the foreground row because ansiCellColors has already turned
        // it into a foreground code.
        Rgb bg = t[ansiForegroundSlot(c.background, c.backgroundBright)];
        if (colors.displayColors < 8) { // no background colours: black, or the text's
            // Recomputed from the raw attribute, so the two-colour display ignores the bright
            // background and puts reversed text on black.
            fg = t[ansiForegroundSlot((attr >> 2) & 7, attr & 1)];
            bg = t[15];
            if (c.reverse) std::swap(fg, bg);
        }
        // Under Vidtex, bit 1 selects these Ansi colours, so it is not read as underline.
        return {fg, bg, e != Emulation::Vidtex && (attr & 2) != 0};
    }
    if (e == Emulation::Vt102) {
        Rgb fg = ch;
        if (attr & VtBold) fg = sessionColor(colors.bold);
        // Blink is applied after bold, so a cell with both takes the blink colour.
        if (attr & VtBlink) fg = sessionColor(colors.blink);
        Rgb bg = scr;
        if (attr & VtReverse) std::swap(fg, bg);
        return {fg, bg, (attr & VtUnderline) != 0};
    }
    // Other emulations ignore the attribute and use the session's text and screen colours.
    return {ch, scr, false};
}

} // namespace telvora::terminal
