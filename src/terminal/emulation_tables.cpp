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
    scr(t).setAttribute(scr(t).defaultAttribute());
    scr(t).setMark(0);
    t.resetTabStops();
}

// --- ESC [ ... final -------------------------------------------------------------------------

// A count that is missing or 0 means 1.
int count(ControlSequence& s) {
    int v = s.next();
    return v <= 0 ? 1 : v;
}
void cursorUp(Terminal& t, ControlSequence& s) {
    scr(t).moveUp(count(s));
}
void cursorDown(Terminal& t, ControlSequence& s) {
    scr(t).moveDown(count(s));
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

void insertLines(Terminal& t, ControlSequence& s) {
    scr(t).insertLines(count(s));
}
void deleteLines(Terminal& t, ControlSequence& s) {
    scr(t).deleteLines(count(s));
}
void insertChars(Terminal& t, ControlSequence& s) {
    scr(t).insertBlanks(count(s));
}
void deleteChars(Terminal& t, ControlSequence& s) {
    scr(t).deleteChars(count(s));
}
void eraseChars(Terminal& t, ControlSequence& s) {
    scr(t).eraseChars(count(s));
}
void scrollUp(Terminal& t, ControlSequence& s) {
    scr(t).scrollUp(count(s));
}
void scrollDown(Terminal& t, ControlSequence& s) {
    scr(t).scrollDown(count(s));
}
void column(Terminal& t, ControlSequence& s) {
    scr(t).setColumn(count(s) - 1);
}
void row(Terminal& t, ControlSequence& s) {
    scr(t).gotoRow(count(s), origin(t));
}
void repeatCharacter(Terminal& t, ControlSequence& s) {
    t.repeatLastCharacter(count(s));
}
void forwardTab(Terminal& t, ControlSequence& s) {
    scr(t).tabToStop(count(s));
}
void backTab(Terminal& t, ControlSequence& s) {
    scr(t).backTabToStop(count(s));
}
// Only the primary request (CSI c, CSI 0 c) is answered, as a VT-102 does.
void deviceAttributes(Terminal& t, ControlSequence& s) {
    if (s.params().empty() || s.params() == "0") t.reply("\033[?6c");
}

void tabClear(Terminal& t, ControlSequence& s) {
    int v = s.nextOr(0);
    if (v == 0) scr(t).clearTabStop();
    if (v == 3) scr(t).clearTabStops();
}

// Modes: ?1 cursor keys, ?5 reverse screen, ?6 origin, ?7 autowrap (also "=7", as the PC's ANSI
// driver writes it), 4 insert. Each parameter in turn.
void setMode(Terminal& t, ControlSequence& s, bool on) {
    bool priv = s.skip('?');
    bool pc = !priv && s.skip('=');
    TerminalModes& m = t.modes();
    while (!s.atEnd()) {
        int mode = s.next();
        if (priv && mode == 1) m.cursorKeysApplication = on;
        if (!priv && !pc && mode == 4) m.insertMode = on;
        if ((priv || pc) && mode == 7) m.autoWrap = on;
        if (priv && mode == 5) {
            m.reverseScreen = on;
            scr(t).damage().markAll();
        }
        if (priv && mode == 6) {
            m.originMode = on;
            scr(t).gotoRowColumn(1, 1, on);
        }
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
    if (v == 6) { // in origin mode rows count from the region's top
        const Screen& sc = scr(t);
        const int row = sc.cursorLine() - (origin(t) ? sc.regionTop() : sc.screenTop());
        t.reply("\033[" + std::to_string(row + 1) + ";" + std::to_string(sc.cursorColumn() + 1) +
                "R");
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

// VT-102: 1 bold, 4 underline, 5 blink, 7 reverse accumulate; 0 (or nothing) resets; 22,
// 24, 25 and 27 turn one off; values a VT-102 does not know (colours) change nothing.
void sgrVt102(Terminal& t, ControlSequence& s) {
    Screen& sc = scr(t);
    std::uint8_t a = sc.attribute();
    if (s.atEnd() || s.startsWith(";")) a = 0;
    while (!s.atEnd()) {
        switch (s.nextOr(0)) {
        case 0: a = 0; break;
        case 1: a |= VtBold; break;
        case 4: a |= VtUnderline; break;
        case 5: a |= VtBlink; break;
        case 7: a |= VtReverse; break;
        case 22: a &= static_cast<std::uint8_t>(~VtBold); break;
        case 24: a &= static_cast<std::uint8_t>(~VtUnderline); break;
        case 25: a &= static_cast<std::uint8_t>(~VtBlink); break;
        case 27: a &= static_cast<std::uint8_t>(~VtReverse); break;
        default: break;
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

// Ansi and Ansi-BBS, as the PC's ANSI driver: each parameter in turn, 0 (or none) back
// to the default attribute (white on black, no blink or reverse), 1 bright, 4 underline,
// 5 blink, 7 reverse, 30..37 and 40..47 the colours, 39 and 49 the default ones (the ansi
// terminfo entry's "original pair"). The driver knows no way to turn one of them off
// alone (22, 25...): those change nothing.
// With a bold colour in force, 1 draws in that colour instead of brightening.
void sgrAnsi(Terminal& t, ControlSequence& s) {
    Screen& sc = scr(t);
    const SessionColors& colors = t.settings().colors;
    std::uint8_t a = sc.attribute();
    std::uint8_t m = sc.mark();
    auto setForeground = [&](int code) {
        a = static_cast<std::uint8_t>((a & ~kFgMask) | (code << 2));
    };
    auto setBackground = [&](int code) {
        a = static_cast<std::uint8_t>((a & ~kBgMask) | (code << 5));
    };
    if (s.atEnd()) {
        a = sc.defaultAttribute();
        m = 0;
    }
    while (!s.atEnd()) {
        const int v = s.nextOr(0);
        if (v >= 30 && v <= 37) setForeground(v - 30);
        if (v >= 40 && v <= 47) setBackground(colors.displayColors >= 8 ? backgroundCode(v) : 0);
        switch (v) {
        case 0:
            a = sc.defaultAttribute();
            m = 0;
            break;
        case 1:
            if (colors.ansiBold) {
                // The bold colour is stored as the foreground code (and bright bit) of the
                // colour-table slot nearest to it, so it always names an entry of the table.
                const AnsiForeground bold =
                    ansiForegroundForSlot(nearestSlot(sessionColor(colors.bold)));
                setForeground(bold.code);
                a = static_cast<std::uint8_t>((a & ~1) | (bold.bright ? 1 : 0));
            } else {
                a |= 1;
            }
            break;
        case 4: a |= 2; break;
        case 5:
        case 6: m |= MarkBlink; break;
        case 7: m |= MarkReverse; break;
        case 39: setForeground(7); break;
        case 49: setBackground(0); break;
        default: break;
        }
    }
    sc.setAttribute(a);
    sc.setMark(m);
}

// --- VT-52 and Vidtex ESC x (DEC VT52 user guide) --------------------------------------------

void vt52Up(Terminal& t) {
    scr(t).moveUp(1);
}
void vt52Down(Terminal& t) {
    scr(t).moveDown(1);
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
    t.finals['L'] = insertLines;
    t.finals['M'] = deleteLines;
    t.finals['@'] = insertChars;
    t.finals['P'] = deleteChars;
    t.finals['X'] = eraseChars;
    t.finals['S'] = scrollUp;
    t.finals['T'] = scrollDown;
    t.finals['G'] = column;
    t.finals['`'] = column;
    t.finals['d'] = row;
    t.finals['b'] = repeatCharacter;
    t.finals['I'] = forwardTab;
    t.finals['Z'] = backTab;
    t.finals['c'] = deviceAttributes;
    t.finals['g'] = tabClear;
    t.finals['h'] = modeOn;
    t.finals['l'] = modeOff;
    t.finals['i'] = printerControl;
    t.finals['m'] = e == Emulation::Vt102 ? sgrVt102 : sgrAnsi;
    t.finals['n'] = deviceStatus;
    t.finals['r'] = scrollRegion;
    t.finals['s'] = saveCursor;
    t.finals['u'] = restoreCursor;
    if (e == Emulation::AnsiBbs) {
        // Art draws with the PC's glyphs for the control bytes the ANSI driver does not act on.
        t.controls[5] = ControlAction::AnswerbackOrShow;
        t.controls[12] = ControlAction::Show;
        t.controls[17] = ControlAction::Show;
        t.controls[19] = ControlAction::Show;
        t.del = ControlAction::Show; // the little house
    }
    if (e == Emulation::Vt102) {
        t.controls[0] = ControlAction::Ignore;
        t.controls[8] = ControlAction::CursorLeft;
        t.controls[9] = ControlAction::TabStop;
        t.controls[11] = ControlAction::LineFeed;
        t.controls[12] = ControlAction::LineFeed;
        t.controls[14] = ControlAction::ShiftOut;
        t.controls[15] = ControlAction::ShiftIn;
        t.del = ControlAction::Ignore;
        t.graphicsSets = true;
        t.deferredWrap = true;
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
