// Plain character output and the hand-over between it and the escape-sequence parser.
#include "terminal/terminal.h"

#include "platform/charset.h"
#include "terminal/emulation_table.h"
#include "terminal/glyphs.h"

#include <algorithm>

namespace telvora::terminal {

namespace {
// Bytes stored as they are in a run of text: everything but C0 controls and DEL.
constexpr std::array<bool, 256> kPrintable = [] {
    std::array<bool, 256> p{};
    for (int i = 32; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = i != 127;
    return p;
}();
// On UTF-8 screens a run stored as it is ends at the first byte beyond ASCII.
constexpr std::array<bool, 256> kPrintableAscii = [] {
    std::array<bool, 256> p{};
    for (int i = 32; i < 127; ++i)
        p[static_cast<std::size_t>(i)] = true;
    return p;
}();

// VT-102 line-drawing set: bytes 95..126 are stored 128 higher, where the terminal font
// keeps its line-drawing glyphs.
constexpr std::uint8_t kGraphicsFirst = 95;
constexpr std::uint8_t kGraphicsLast = 126;
// For example, "q" (113) is stored as 241. Bytes outside 95..126 pass through unchanged.
std::uint8_t graphicsByte(std::uint8_t b) {
    return b >= kGraphicsFirst && b <= kGraphicsLast ? static_cast<std::uint8_t>(b + 128) : b;
}
// The British set differs from ASCII in one place: "#" is the pound sign (stored as the PC
// character set has it).
constexpr std::uint8_t kPound = 0x9C;
std::uint8_t britishByte(std::uint8_t b) {
    return b == '#' ? kPound : b;
}
constexpr char32_t kPoundSign = 0xA3;

// What a byte already on the screen shows, for a screen that turns to UTF-8.
char32_t vt102Glyph(std::uint8_t b) {
    return screenGlyph(b, true);
}
char32_t pcGlyph(std::uint8_t b) {
    return screenGlyph(b, false);
}
// The byte plane's stand-in for a character of a UTF-8 screen (printer echo, the macro
// recorder and other readers of bytes): the PC's byte for it, else "?".
std::uint8_t standInByte(char32_t c) {
    // ASCII stays as it is. Other characters become their PC byte when cp437Byte has one, else
    // "?".
    if (c < 128) return static_cast<std::uint8_t>(c);
    return cp437Byte(c).value_or(static_cast<std::uint8_t>('?'));
}
} // namespace

// table_ is set before newScreen runs, because newScreen reads its default attribute and
// deferred-wrap flag.
Terminal::Terminal(const TerminalSettings& settings)
    : settings_(settings), table_(&emulationTable(settings.emulation)),
      unicode_(settings.utf8Active()) {
    saved_.attribute = table_->defaultAttribute; // what ESC 8 restores with nothing saved
    newScreen();
}

void Terminal::applyUnicode() {
    // Any half-decoded sequence is dropped when the mode flips, so its bytes never combine with
    // text written in the other mode.
    if (unicode_ != settings_.utf8Active()) utf8_.reset();
    unicode_ = settings_.utf8Active();
    // The glyph function tells the screen what the bytes already stored show, so existing text
    // survives the switch. VT-102 and all other emulations read those bytes differently.
    screen_->setUnicode(unicode_, table_->emulation == Emulation::Vt102 ? vt102Glyph : pcGlyph);
}

void Terminal::newScreen() {
    // applyUnicode comes last because it dereferences the new screen_. Registering the listener
    // routes the screen's line ends to lineEnded.
    screen_ = std::make_unique<Screen>(settings_.columns, settings_.scrollPages,
                                       table_->defaultAttribute);
    screen_->setNewLineListener(this);
    screen_->setDeferredWrap(table_->deferredWrap);
    modes_.autoWrap = settings_.autoWrap;
    resetTabStops();
    applyUnicode();
}

void Terminal::resetTabStops() {
    screen_->setTabStopsEvery(settings_.tabWidth);
}

void Terminal::applySettings(const TerminalSettings& settings) {
    // This is compared before settings_ is overwritten. Without a resize the ring and its content
    // are kept; only the attribute, wrap, unicode and autoWrap settings are refreshed.
    bool resize =
        settings.columns != settings_.columns || settings.scrollPages != settings_.scrollPages;
    settings_ = settings;
    table_ = &emulationTable(settings.emulation);
    if (resize) newScreen();
    applyUnicode();
    screen_->setDefaultAttribute(table_->defaultAttribute);
    screen_->setDeferredWrap(table_->deferredWrap);
    modes_.autoWrap = settings.autoWrap;
}

void Terminal::startSession() {
    newScreen();
    parser_.reset();
    vt52_.reset();
    utf8_.reset();
    // TerminalModes{} defaults autoWrap to true, so the session's own setting has to be put back.
    modes_ = TerminalModes{};
    modes_.autoWrap = settings_.autoWrap;
    saved_ = SavedAttribute{};
    saved_.attribute = table_->defaultAttribute;
}

void Terminal::resetScreen() {
    screen_->reset();
    parser_.reset();
    vt52_.reset();
    utf8_.reset();
    // The character sets and insert mode stay as they were until the next session start:
    // resetModes() leaves them.
    resetModes();
}

void Terminal::resetModes() {
    // insertMode, the character sets and printerEcho are left untouched.
    modes_.cursorKeysApplication = false;
    modes_.keypadApplication = false;
    modes_.originMode = false;
    modes_.autoWrap = settings_.autoWrap;
    modes_.reverseScreen = false;
}

void Terminal::write(std::span<const std::uint8_t> bytes) {
    // Two loops: the byte screens' one has no UTF-8 step at all.
    if (unicode_)
        writeBytes<true>(bytes.data(), bytes.data() + bytes.size());
    else
        writeBytes<false>(bytes.data(), bytes.data() + bytes.size());
}

template <bool Utf8> void Terminal::writeBytes(const std::uint8_t* p, const std::uint8_t* end) {
    const ParserKind parser = table_->parser;
    constexpr const std::array<bool, 256>& printable = Utf8 ? kPrintableAscii : kPrintable;
    while (p < end) {
        // On UTF-8 screens, outside an escape sequence, bytes of 128 and up go to the decoder, and
        // so do printable ASCII bytes while a sequence is pending. Everything else falls through
        // to cutSequence first.
        if (Utf8 && !parser_.inProgress()) {
            if (*p >= 128 || (utf8_.inSequence() && *p >= 32 && *p != 127)) {
                p = decodeText(p, end);
                continue;
            }
            cutSequence();
        }
        // After ESC, every byte feeds the Ansi parser until the sequence ends. The exception is C0
        // controls (other than ESC) and DEL, which controlInSequence handles without ending the
        // sequence.
        if (parser == ParserKind::Ansi && (parser_.inProgress() || *p == 27)) {
            if ((*p < 32 && *p != 27) || *p == 127)
                controlInSequence(*p++);
            else
                parser_.feed(*p++, *this, *table_);
            continue;
        }
        // While a VT-52 sequence is open, every byte, controls included, goes to its parser
        // together with the picture store.
        if (parser == ParserKind::Vt52 && (vt52_.inProgress() || *p == 27)) {
            vt52_.feed(*p++, *this, *table_, pictures_);
            continue;
        }
        // A whole printable run is written in one call. On UTF-8 screens the run stops at the
        // first byte of 128 or more, so the next pass decodes it.
        if (printable[*p]) {
            const std::uint8_t* q = p + 1;
            while (q < end && printable[*q])
                ++q;
            outputText(p, static_cast<std::size_t>(q - p));
            p = q;
            continue;
        }
        // Remaining bytes go through the emulation's control table.
        control(*p++);
    }
}

const std::uint8_t* Terminal::decodeText(const std::uint8_t* p, const std::uint8_t* end) {
    // Decoding stops at a control byte, DEL or ESC, or at an ASCII byte with no sequence pending;
    // that byte is left for writeBytes' own loop. One fed byte can yield several characters
    // (o.count).
    while (p < end && *p >= 32 && *p != 127 && (*p >= 128 || utf8_.inSequence())) {
        const Utf8Stream::Out o = utf8_.feed(*p++);
        for (int i = 0; i < o.count; ++i)
            outputChar(o.chars[i]);
    }
    return p;
}

void Terminal::outputChar(char32_t c) {
    // The code point is kept before set translation, so a CSI b repeat is translated again.
    lastPrinted_ = c;
    // Only ASCII goes through G0/G1, and only on emulations with graphics sets. DEC graphics
    // becomes Unicode line drawing, and a British "#" becomes U+00A3.
    if (c < 128 && table_->graphicsSets) {
        const auto b = static_cast<std::uint8_t>(c);
        if (modes_.graphicsActive())
            c = platform::decGraphicsToUnicode(b);
        else if (modes_.britishActive() && b == '#')
            c = kPoundSign;
    }
    const bool insert = modes_.insertMode && table_->emulation == Emulation::Vt102;
    screen_->writeChar(c, standInByte(c), cellWidth(c), modes_.autoWrap, insert);
}

void Terminal::outputText(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return;
    // The raw last byte is kept, untranslated, for repeatLastCharacter.
    lastPrinted_ = p[n - 1];
    const bool graphics = table_->graphicsSets && modes_.graphicsActive();
    const bool british = table_->graphicsSets && modes_.britishActive();
    const bool wrap = modes_.autoWrap;
    // When both G0/G1 flags are set, graphics wins over British.
    auto shown = graphics ? graphicsByte : british ? britishByte : nullptr;
    // On UTF-8 screens, translated or inserted text goes one character at a time through
    // outputChar. That way the translation yields code points instead of the high bytes used on
    // byte screens.
    if (unicode_ && (shown || modes_.insertMode)) {
        for (std::size_t i = 0; i < n; ++i)
            outputChar(p[i]);
        return;
    }
    // Each byte is inserted separately, so the rest of the line shifts right once per byte.
    if (modes_.insertMode && table_->emulation == Emulation::Vt102) {
        for (std::size_t i = 0; i < n; ++i)
            screen_->insertChar(shown ? shown(p[i]) : p[i], wrap);
        return;
    }
    if (!shown) {
        screen_->writeText(p, n, wrap);
        return;
    }
    // Translation uses a fixed 256-byte buffer in chunks; for example, 600 bytes are written as
    // 256, 256, then 88.
    std::array<std::uint8_t, 256> buf;
    while (n > 0) {
        std::size_t k = std::min(n, buf.size());
        std::transform(p, p + k, buf.begin(), shown);
        screen_->writeText(buf.data(), k, wrap);
        p += k;
        n -= k;
    }
}

void Terminal::repeatLastCharacter(int n) {
    const char32_t c = lastPrinted_;
    const auto b = static_cast<std::uint8_t>(c);
    // Byte screens take the low byte of lastPrinted_. Each repeat passes through the same output
    // path, so set translation and insert mode apply again.
    for (int i = 0; i < n; ++i)
        if (unicode_)
            outputChar(c);
        else
            outputText(&b, 1);
}

void Terminal::alignmentPattern() {
    modes_.originMode = false;
    screen_->alignmentPattern();
}

void Terminal::controlInSequence(std::uint8_t b) {
    // CAN is 24 and SUB is 26. Either one discards the parser's state without showing anything.
    if (b == 24 || b == 26)
        parser_.reset();
    else if (b != 127)
        control(b);
}

void Terminal::control(std::uint8_t b) {
    // DEL has its own table entry and C0 controls index the table by value. Any other byte shows
    // as text.
    ControlAction a = b == 127 ? table_->del : b < 32 ? table_->controls[b] : ControlAction::Show;
    Screen& s = *screen_;
    switch (a) {
    // The control byte is stored as a character cell.
    case ControlAction::Show: outputText(&b, 1); break;
    case ControlAction::Ignore: break;
    case ControlAction::Answerback:
        // An empty answerback sends nothing.
        if (!settings_.answerback.empty()) reply(settings_.answerback);
        break;
    case ControlAction::AnswerbackOrShow:
        if (settings_.answerback.empty())
            outputText(&b, 1);
        else
            reply(settings_.answerback);
        break;
    case ControlAction::Bell: beep(); break;
    // Backspace erases the cell unless the nondestructive option is set. CursorLeft never erases,
    // while Delete always does.
    case ControlAction::Backspace: s.backspace(!settings_.nondestructiveBackspace); break;
    case ControlAction::CursorLeft: s.backspace(false); break;
    // Tab moves by the session's tab width, while TabStop moves to the next set stop.
    case ControlAction::Tab: s.tab(settings_.tabWidth); break;
    case ControlAction::TabStop: s.tabToStop(1); break;
    case ControlAction::LineFeed: lineFeed(); break;
    case ControlAction::ClearScreen: s.clearScreen(); break;
    case ControlAction::CarriageReturn:
        s.carriageReturn();
        // With lfOnCr, a CR also moves down a line.
        if (settings_.lfOnCr) s.newLine();
        break;
    // SO and SI pick which set graphicsActive and britishActive read.
    case ControlAction::ShiftOut: modes_.sets.g1Selected = true; break;
    case ControlAction::ShiftIn: modes_.sets.g1Selected = false; break;
    case ControlAction::Delete: s.backspace(true); break;
    }
}

void Terminal::lineFeed() {
    screen_->newLine();
    // With crOnLf, a line feed also returns to column 0.
    if (settings_.crOnLf) screen_->carriageReturn();
}

void Terminal::writeLocal(std::span<const std::uint8_t> bytes) {
    // local_ is true only for the length of this write, so reply() drops answers to queries inside
    // local text.
    local_ = true;
    write(bytes);
    local_ = false;
}

void Terminal::reply(std::string_view bytes) {
    // Nothing is sent during playback, inside writeLocal, or when no sink is set.
    if (playback_ || local_ || !replies_) return;
    replies_->reply(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void Terminal::beep() {
    // Events are optional; with none set the bell is dropped.
    if (events_) events_->beep();
}

void Terminal::setPrinterEcho(bool on) {
    modes_.printerEcho = on;
    if (events_) events_->printerEcho(on);
}

void Terminal::lineEnded(int line) {
    // The screen calls this through NewLineListener, registered in newScreen.
    if (events_) events_->lineEnded(line);
}

void Terminal::saveCursorAndAttribute() {
    // The cursor goes into the screen's own save slot and the rest is kept in saved_, so a later
    // restore brings back both together.
    screen_->saveCursor();
    saved_.attribute = screen_->attribute();
    saved_.mark = screen_->mark();
    saved_.originMode = modes_.originMode;
    saved_.sets = modes_.sets;
}

void Terminal::restoreCursorAndAttribute() {
    screen_->restoreCursor();
    screen_->setAttribute(saved_.attribute);
    screen_->setMark(saved_.mark);
    modes_.originMode = saved_.originMode;
    modes_.sets = saved_.sets;
}

void Terminal::designate(int set, std::uint8_t finalByte) {
    bool graphics;
    // '0' and '2' select graphics; '1', 'A' and 'B' select text. Any other final byte leaves the
    // set unchanged. Set 0 is G0 and any other number is G1. British is true only for 'A', so 'B'
    // or '0' clears it.
    if (finalByte == '0' || finalByte == '2')
        graphics = true;
    else if (finalByte == '1' || finalByte == 'A' || finalByte == 'B')
        graphics = false;
    else
        return;
    (set == 0 ? modes_.sets.g0Graphics : modes_.sets.g1Graphics) = graphics;
    (set == 0 ? modes_.sets.g0British : modes_.sets.g1British) = finalByte == 'A';
}

void Terminal::setLineSize(std::uint8_t finalByte) {
    // Final bytes other than 3, 4, 5, 6 and 8 are ignored.
    switch (finalByte) {
    case '3': screen_->setLineSize(LineSize::DoubleHeightTop); break;
    case '4': screen_->setLineSize(LineSize::DoubleHeightBottom); break;
    case '5': screen_->setLineSize(LineSize::Normal); break;
    case '6': screen_->setLineSize(LineSize::DoubleWidth); break;
    case '8': alignmentPattern(); break;
    default: break;
    }
}

} // namespace telvora::terminal
