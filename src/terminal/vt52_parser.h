// The escape parser of VT-52 and Vidtex (DEC VT52 escape sequences, and the additions of
// the Vidtex terminal: identification, colours and RLE pictures). It works on 7-bit bytes
// and keeps its state across calls, so a sequence or a picture may be split anywhere. The
// plain ESC x actions come from the emulation's table; this class holds the states with
// arguments (ESC Y row column, ESC G mode, ESC k colour) and the picture being received.
#pragma once
#include "terminal/rle_decoder.h"

#include <cstdint>

namespace telvora::terminal {

class Terminal;
class PictureStore;
struct EmulationTable;

class Vt52Parser {
public:
    enum class State : std::uint8_t {
        Ground = 0,
        Escape = 1,   // after ESC
        Row = 2,      // after ESC Y
        Column = 3,   // after ESC Y row
        Graphics = 4, // after ESC G
        Picture = 5,  // RLE data, until the next ESC
        Color = 6,    // after ESC k (Vidtex)
    };
    // What the picture side is doing: no picture (text), receiving into slot 1..8, or
    // swallowing a picture that was refused or has ended.
    static constexpr int kTextMode = 0;
    static constexpr int kDiscard = 10;

    bool inProgress() const { return state_ != State::Ground; }
    State state() const { return state_; }
    int pictureSlot() const { return slot_; }
    const RleDecoder& decoder() const { return decoder_; }
    // Ground state and text mode; pictures already received stay in their slots.
    void reset();

    void feed(std::uint8_t b, Terminal& t, const EmulationTable& table, PictureStore& pictures);

private:
    bool graphicsMode() const { return slot_ != kTextMode; }
    void escape(std::uint8_t b, Terminal& t, const EmulationTable& table);
    void address(std::uint8_t column, Terminal& t);
    void openPicture(std::uint8_t mode, PictureStore& pictures);
    void pictureByte(std::uint8_t b, PictureStore& pictures);

    State state_ = State::Ground;
    std::uint8_t row_ = 0;
    int slot_ = kTextMode;
    RleDecoder decoder_;
};

} // namespace telvora::terminal
