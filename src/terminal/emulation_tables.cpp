// The tables of Ansi, Ansi-BBS, VT-102, VT-52, Vidtex and None, and the handlers they point to.
// Sequence meanings follow the DEC VT-102 user guide and ECMA-48 where this terminal supports them.
#include "terminal/colors.h"
#include "terminal/emulation_table.h"
#include "terminal/terminal.h"
#include "terminal/vidtex.h"

#include <string>

namespace telvora::terminal {

namespace {

Screen& scr(Terminal& t) {
    return t.screen();
}
bool origin(Terminal& t) {
    return t.modes().originMode;
}

// --- ESC x -----------------------------------------------------------------------------------

void escSave(Terminal& t) {
    t.saveCursorAndAttribute();
}
void escRestore(Terminal& t) {
    t.restoreCursorAndAttribute();
}
void escKeypadOn(Terminal& t) {
    t.modes().keypadApplication = true;
}
void escKeypadOff(Terminal& t) {
    t.modes().keypadApplication = false;
}
void escIndex(Terminal& t) {
    scr(t).newLine();
}
void escNextLine(Terminal& t) {
    scr(t).carriageReturn();
    scr(t).newLine();
}
void escSetTab(Terminal& t) {
    scr(t).setTabStop();
}
void escReverseIndex(Terminal& t) {
    scr(t).reverseIndex();
}
void escIdentify(Terminal& t) {
    t.reply("\033[?6c");
}
void escReset(Terminal& t) {
    t.resetModes();
    scr(t).clearScreen();
    scr(t).resetScrollRegion();
}

// --- ESC [ ... final -------------------------------------------------------------------------

int count(ControlSequence& s) {
    return s.nextOr(1);
}
void cursorUp(Terminal& t, ControlSequence& s) {
    scr(t).moveUp(count(s), origin(t));
}
void cursorDown(Terminal& t, ControlSequence& s) {
    scr(t).moveDown(count(s), origin(t));
}
void cursorRight(Terminal& t, ControlSequence& s) {
    scr(t).moveRight(count(s));
}
void cursorLeft(Terminal& t, ControlSequence& s) {
    scr(t).moveLeft(count(s));
}

void cursorPosition(Terminal& t, ControlSequence& s) {
    int row = s.next();
    int col = s.next();
    scr(t).gotoRowColumn(row < 1 ? 1 : row, col < 1 ? 1 : col, origin(t));
}

// From the cursor to the end of the screen; from the home position that is a clear.
void eraseBelow(Screen& sc) {
    if (sc.cursorColumn() == 0 && sc.cursorLine() == sc.screenTop())
        sc.clearScreen();
    else
        sc.eraseToScreenEnd();
}

void eraseDisplay(Terminal& t, ControlSequence& s) {
    Screen& sc = scr(t);
    switch (s.nextOr(0)) {
    case 0: eraseBelow(sc); break;
    case 1: sc.eraseFromScreenTop(); break;
    case 2: sc.clearScreen(); break;
    default: return;
    }
    sc.resetLineSizesFromCursor();
}

void eraseInLine(Terminal& t, ControlSequence& s) {
    switch (s.nextOr(0)) {
    case 0: scr(t).eraseToLineEnd(); break;
    case 1: scr(t).eraseFromLineStart(); break;
    case 2: scr(t).eraseLine(); break;
    default: break;
    }
}

void insertLine(Terminal& t, ControlSequence&) {
    scr(t).insertLine();
}
void ignored(Terminal&, ControlSequence&) {}

void tabClear(Terminal& t, ControlSequence& s) {
    int v = s.nextOr(0);
    if (v == 0) scr(t).clearTabStop();
    if (v == 3) scr(t).clearTabStops();
}

// Modes by the sequence's first parameter: ?1 cursor keys, ?6 origin, 4 insert.
void setMode(Terminal& t, ControlSequence& s, bool on) {
    bool priv = s.skip('?');
    int mode = s.next();
    TerminalModes& m = t.modes();
    if (priv && mode == 1) m.cursorKeysApplication = on;
    if (!priv && mode == 4) m.insertMode = on;
    if (priv && mode == 6) {
        m.originMode = on;
        scr(t).gotoRowColumn(1, 1, on);
    }
}
void modeOn(Terminal& t, ControlSequence& s) {
    setMode(t, s, true);
}
void modeOff(Terminal& t, ControlSequence& s) {
    setMode(t, s, false);
}

void printerControl(Terminal& t, ControlSequence& s) {
    s.skip('?'); // "?5i" means the same as "5i"
    int v = s.next();
    if (v == 5 && !t.modes().printerEcho) t.setPrinterEcho(true);
    if (v == 4 && t.modes().printerEcho) t.setPrinterEcho(false);
}

void deviceStatus(Terminal& t, ControlSequence& s) {
    int v = s.next();
    if (v == 5) t.reply("\033[0n");
    if (v == 6) {
        const Screen& sc = scr(t);
        t.reply("\033[" + std::to_string(sc.cursorRow() + 1) + ";" +
                std::to_string(sc.cursorColumn() + 1) + "R");
    }
}

void scrollRegion(Terminal& t, ControlSequence& s) {
    int top = s.next();
    int bottom = s.next();
    Screen& sc = scr(t);
    if (top <= 0 && bottom == ControlSequence::kMissing) {
        sc.resetScrollRegion();
    } else if (!sc.setScrollRegion(top <= 0 ? 1 : top,
                                   bottom == ControlSequence::kMissing ? Screen::kRows : bottom)) {
        return; // outside rows 1..24 or empty: ignored
    }
    sc.gotoRowColumn(1, 1, origin(t));
}

void saveCursor(Terminal& t, ControlSequence&) {
    scr(t).saveCursor();
}
void restoreCursor(Terminal& t, ControlSequence&) {
    scr(t).restoreCursor();
}

// --- Select graphic rendition ----------------------------------------------------------------

// VT-102: 1 bold, 4 underline, 5 blink, 7 reverse accumulate; anything else resets.
void sgrVt102(Terminal& t, ControlSequence& s) {
    Screen& sc = scr(t);
    std::uint8_t a = sc.attribute();
    if (s.atEnd() || s.startsWith(";")) a = 0;
    while (!s.atEnd()) {
        switch (s.next()) {
        case 1: a |= VtBold; break;
        case 4: a |= VtUnderline; break;
        case 5: a |= VtBlink; break;
        case 7: a |= VtReverse; break;
        default: a = 0; break;
        }
    }
    sc.setAttribute(a);
}

constexpr std::uint8_t kFgMask = 0x1C;
constexpr std::uint8_t kBgMask = 0xE0;

int backgroundCode(int b) {
    static constexpr int kCodes[8] = {0, 1, 2, 3, 4, 6, 5, 7}; // 45 magenta 6, 46 cyan 5
    return kCodes[b - 40];
}

std::uint8_t applyColors(std::uint8_t a, int f, int b, int displayColors) {
    if (f >= 30 && f <= 37) a = static_cast<std::uint8_t>((a & ~kFgMask) | ((f - 30) << 2));
    if (f == 38 || f == 39) a &= static_cast<std::uint8_t>(~kFgMask);
    if (b >= 40 && b <= 47) {
        a &= static_cast<std::uint8_t>(~kBgMask);
        if (displayColors >= 8) a |= static_cast<std::uint8_t>(backgroundCode(b) << 5);
    }
    if (b == 48 || b == 49) a &= static_cast<std::uint8_t>(~kBgMask);
    return a;
}

// Ansi and Ansi-BBS: the last background (40..49), the last foreground (30..39) and the
// last other value (the mode) of the sequence decide together.
void sgrAnsi(Terminal& t, ControlSequence& s) {
    Screen& sc = scr(t);
    const SessionColors& colors = t.settings().colors;
    int mode = s.atEnd() ? 0 : -1;
    int f = -1;
    int b = -1;
    bool colorGiven = false;
    bool boldAfterColor = false;
    while (!s.atEnd()) {
        int v = s.nextOr(0);
        if (v >= 40 && v <= 49) {
            b = v;
            colorGiven = true;
        } else if (v >= 30 && v <= 39) {
            f = v;
            colorGiven = true;
        } else {
            mode = v;
            boldAfterColor = boldAfterColor || (v == 1 && colorGiven);
        }
    }
    // The bold colour is stored as the foreground code (and bright bit) of the colour-table
    // slot nearest to it, so it always names an entry of the table.
    AnsiForeground bold = ansiForegroundForSlot(nearestSlot(sessionColor(colors.bold)));
    if (boldAfterColor && colors.ansiBold) f = 30 + bold.code;
    std::uint8_t a = sc.attribute();
    switch (mode) {
    case 0:
    case 2:
        if (!colorGiven) {
            sc.setAttribute(sc.defaultAttribute());
            return;
        }
        a &= static_cast<std::uint8_t>(~3);
        if (f < 0) f = 37;
        break;
    case 1:
        if (!colorGiven && colors.ansiBold) {
            a = static_cast<std::uint8_t>((a & ~(kFgMask | 1)) | (bold.code << 2) |
                                          (bold.bright ? 1 : 0));
            sc.setAttribute(a);
            return;
        }
        a = static_cast<std::uint8_t>((a | 1) & ~2);
        if (b < 0 && s.startsWith("0")) b = 40;
        break;
    case 4: a = static_cast<std::uint8_t>((a & ~3) | 2); break;
    case 5:
        a |= 3;
        if (f >= 30 && f <= 37) a |= static_cast<std::uint8_t>((f - 30) << 2);
        f = -1;
        break;
    case 7: sc.setAttribute(0xE1); return;
    default: break;
    }
    sc.setAttribute(applyColors(a, f, b, colors.displayColors));
}

// --- VT-52 and Vidtex ESC x (DEC VT52 user guide) --------------------------------------------

void vt52Up(Terminal& t) {
    scr(t).moveUp(1, false);
}
void vt52Down(Terminal& t) {
    scr(t).moveDown(1, false);
}
void vt52Right(Terminal& t) {
    scr(t).moveRight(1);
}
void vt52Left(Terminal& t) {
    scr(t).moveLeft(1);
}
void vt52Home(Terminal& t) {
    scr(t).gotoRowColumn(1, 1, false);
}
void vt52EraseBelow(Terminal& t) {
    eraseBelow(scr(t));
    scr(t).resetLineSizesFromCursor();
}
void vt52EraseLine(Terminal& t) {
    scr(t).eraseToLineEnd();
}
void vt52Identify(Terminal& t) {
    t.reply("\033/Z");
}
void vidtexIdentify(Terminal& t) {
    t.reply(vidtexIdentification());
}
void vidtexClear(Terminal& t) {
    scr(t).clearScreen();
}

// --- Tables ----------------------------------------------------------------------------------

std::array<ControlAction, 32> plainControls() {
    std::array<ControlAction, 32> c{};
    c.fill(ControlAction::Show);
    c[5] = ControlAction::Answerback;
    c[7] = ControlAction::Bell;
    c[8] = ControlAction::Backspace;
    c[9] = ControlAction::Tab;
    c[10] = ControlAction::LineFeed;
    c[12] = ControlAction::ClearScreen;
    c[13] = ControlAction::CarriageReturn;
    c[17] = ControlAction::Ignore; // XON
    c[19] = ControlAction::Ignore; // XOFF
    return c;
}

EmulationTable ansiFamily(Emulation e) {
    EmulationTable t{};
    t.emulation = e;
    t.parser = ParserKind::Ansi;
    t.defaultAttribute = e == Emulation::Vt102 ? 0 : kAnsiDefaultAttribute;
    t.controls = plainControls();
    t.del = ControlAction::Delete;
    t.escape['7'] = escSave;
    t.escape['8'] = escRestore;
    t.escape['='] = escKeypadOn;
    t.escape['>'] = escKeypadOff;
    t.escape['D'] = escIndex;
    t.escape['E'] = escNextLine;
    t.escape['H'] = escSetTab;
    t.escape['M'] = escReverseIndex;
    t.escape['Z'] = escIdentify;
    t.escape['c'] = escReset;
    t.finals['A'] = cursorUp;
    t.finals['B'] = cursorDown;
    t.finals['C'] = cursorRight;
    t.finals['D'] = cursorLeft;
    t.finals['H'] = cursorPosition;
    t.finals['f'] = cursorPosition;
    t.finals['J'] = eraseDisplay;
    t.finals['K'] = eraseInLine;
    t.finals['L'] = insertLine;
    for (char c : {'c', 'q', 'x', 'y'})
        t.finals[static_cast<std::size_t>(c)] = ignored;
    t.finals['g'] = tabClear;
    t.finals['h'] = modeOn;
    t.finals['l'] = modeOff;
    t.finals['i'] = printerControl;
    t.finals['m'] = e == Emulation::Vt102 ? sgrVt102 : sgrAnsi;
    t.finals['n'] = deviceStatus;
    t.finals['r'] = scrollRegion;
    t.finals['s'] = saveCursor;
    t.finals['u'] = restoreCursor;
    if (e == Emulation::Vt102) {
        t.controls[0] = ControlAction::Ignore;
        t.controls[11] = ControlAction::LineFeed;
        t.controls[12] = ControlAction::LineFeed;
        t.controls[14] = ControlAction::ShiftOut;
        t.controls[15] = ControlAction::ShiftIn;
        t.del = ControlAction::Ignore;
        t.graphicsSets = true;
    }
    return t;
}

EmulationTable noEmulation(Emulation e) {
    EmulationTable t{};
    t.emulation = e;
    t.parser = ParserKind::None;
    t.defaultAttribute = 0;
    t.controls = plainControls();
    t.del = ControlAction::Delete;
    return t;
}

// ESC Y, ESC G and ESC k take arguments: the VT-52 parser reads those itself.
EmulationTable vt52Family(Emulation e) {
    EmulationTable t = noEmulation(e);
    t.parser = ParserKind::Vt52;
    t.escape['<'] = escKeypadOn;
    t.escape['='] = escKeypadOn; // the VT52's own alternate keypad escape
    t.escape['>'] = escKeypadOff;
    t.escape['A'] = vt52Up;
    t.escape['B'] = vt52Down;
    t.escape['C'] = vt52Right;
    t.escape['D'] = vt52Left;
    t.escape['H'] = vt52Home;
    t.escape['I'] = escReverseIndex;
    t.escape['J'] = vt52EraseBelow;
    t.escape['K'] = vt52EraseLine;
    t.escape['Z'] = vt52Identify;
    if (e == Emulation::Vidtex) {
        t.escape['I'] = vidtexIdentify;
        t.escape['j'] = vidtexClear;
    }
    return t;
}

} // namespace

const EmulationTable& emulationTable(Emulation e) {
    static const EmulationTable ansi = ansiFamily(Emulation::Ansi);
    static const EmulationTable ansiBbs = ansiFamily(Emulation::AnsiBbs);
    static const EmulationTable vt102 = ansiFamily(Emulation::Vt102);
    static const EmulationTable none = noEmulation(Emulation::None);
    static const EmulationTable vt52 = vt52Family(Emulation::Vt52);
    static const EmulationTable vidtex = vt52Family(Emulation::Vidtex);
    switch (e) {
    case Emulation::Ansi: return ansi;
    case Emulation::AnsiBbs: return ansiBbs;
    case Emulation::Vt102: return vt102;
    case Emulation::Vt52: return vt52;
    case Emulation::Vidtex: return vidtex;
    default: return none;
    }
}

} // namespace telvora::terminal
