// States of the VT-52/Vidtex parser. ESC always starts a new sequence, also inside a
// picture; in graphics mode (a picture open or being swallowed, until ESC G N) the cursor
// escapes move the picture's cursor instead of the text cursor, and once a sequence is done
// the bytes that follow are picture data again: the text screen is not touched until
// ESC G N.
#include "terminal/vt52_parser.h"

#include "terminal/emulation_table.h"
#include "terminal/picture_store.h"
#include "terminal/terminal.h"
#include "terminal/vidtex.h"

namespace telvora::terminal {

namespace {
constexpr std::uint8_t kEsc = 27;
constexpr int kAddressBias = 32; // ESC Y sends row and column as 32 + n
} // namespace

void Vt52Parser::reset() {
    state_ = State::Ground;
    slot_ = kTextMode;
}

void Vt52Parser::feed(std::uint8_t b, Terminal& t, const EmulationTable& table,
                      PictureStore& pictures) {
    b &= 0x7F;
    if (b == kEsc) {
        // The rows drawn so far show even when the picture stops short.
        if (state_ == State::Picture && pictures.inUse(slot_)) pictures.changed(slot_);
        state_ = State::Escape;
        return;
    }
    switch (state_) {
    case State::Ground: return; // the terminal hands over only ESC and bytes of a sequence
    case State::Escape: escape(b, t, table); break;
    case State::Row:
        row_ = b;
        state_ = State::Column;
        return;
    case State::Column:
        state_ = State::Ground;
        address(b, t);
        break;
    case State::Graphics:
        state_ = State::Ground;
        openPicture(b, pictures);
        break;
    case State::Picture: pictureByte(b, pictures); return;
    case State::Color:
        state_ = State::Ground;
        t.screen().setAttribute(
            vidtexColorAttribute(t.screen().attribute(), b, t.settings().colors));
        break;
    }
    if (state_ == State::Ground && graphicsMode()) state_ = State::Picture;
}

void Vt52Parser::escape(std::uint8_t b, Terminal& t, const EmulationTable& table) {
    state_ = State::Ground;
    switch (b) {
    case 'Y': state_ = State::Row; return;
    case 'G': state_ = State::Graphics; return;
    case 'k':
        if (table.emulation == Emulation::Vidtex) state_ = State::Color;
        return;
    default: break;
    }
    if (graphicsMode()) {
        switch (b) {
        case 'A': decoder_.moveBy(0, -1); return;
        case 'B': decoder_.moveBy(0, 1); return;
        case 'C': decoder_.moveBy(1, 0); return;
        case 'D': decoder_.moveBy(-1, 0); return;
        default: break;
        }
    }
    if (table.escape[b]) table.escape[b](t);
}

void Vt52Parser::address(std::uint8_t column, Terminal& t) {
    int row = row_ - kAddressBias;
    int col = column - kAddressBias;
    if (graphicsMode()) {
        decoder_.moveTo(col, row);
        return;
    }
    // Rows and columns outside the screen are held at its edges.
    t.screen().gotoRowColumn(row + 1, col + 1, false);
}

void Vt52Parser::openPicture(std::uint8_t mode, PictureStore& pictures) {
    if (mode == 'N') {
        slot_ = kTextMode;
        return;
    }
    if (mode != 'H' && mode != 'M') return;
    state_ = State::Picture;
    slot_ = pictures.open(mode == 'H' ? PictureResolution::High : PictureResolution::Medium);
    if (slot_ == 0) {
        slot_ = kDiscard;
        return;
    }
    const Picture* p = pictures.picture(slot_);
    decoder_.start(p->width, p->height);
}

void Vt52Parser::pictureByte(std::uint8_t b, PictureStore& pictures) {
    if (slot_ == kTextMode || slot_ == kDiscard) return;
    Picture* p = pictures.picture(slot_);
    if (!p) { // its window was closed: the rest of the picture goes nowhere
        slot_ = kDiscard;
        return;
    }
    switch (decoder_.feed(b, *p)) {
    case RleDecoder::Step::Continue: return;
    case RleDecoder::Step::RowEnded: pictures.changed(slot_); return;
    case RleDecoder::Step::PictureEnded:
        pictures.changed(slot_);
        slot_ = kDiscard;
        return;
    }
}

} // namespace telvora::terminal
