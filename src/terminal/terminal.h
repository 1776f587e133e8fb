// One terminal: the screen ring, the active emulation's parser and the plain character
// output. write() takes the bytes that passed the receive path's hooks (or local echo)
// and sends each either to the escape-sequence parser or to the plain output.
#pragma once
#include "terminal/ansi_parser.h"
#include "terminal/hooks.h"
#include "terminal/picture_store.h"
#include "terminal/screen.h"
#include "terminal/settings.h"
#include "terminal/utf8_stream.h"
#include "terminal/vt52_parser.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace telvora::terminal {

struct EmulationTable;

// The G0 and G1 character sets and which of them is shifted in.
struct CharacterSets {
    bool g0Graphics = false;
    bool g1Graphics = false;
    bool g1Selected = false; // SO
    bool g0British = false;  // ESC ( A: "#" shows as the pound sign
    bool g1British = false;
};

// Modes the emulations switch; the key map reads the two application flags.
struct TerminalModes {
    bool originMode = false;
    bool insertMode = false;
    bool cursorKeysApplication = false;
    bool keypadApplication = false;
    CharacterSets sets;
    bool printerEcho = false;
    bool autoWrap = true;       // the session's setting until the host switches it (CSI ? 7 h/l)
    bool reverseScreen = false; // VT-102 CSI ? 5 h: the whole screen drawn in reverse video
    bool graphicsActive() const { return sets.g1Selected ? sets.g1Graphics : sets.g0Graphics; }
    bool britishActive() const { return sets.g1Selected ? sets.g1British : sets.g0British; }
};

// What ESC 7 keeps beside the cursor, as a VT-102 does: the attribute, origin mode and the
// character sets (CSI s keeps the cursor alone, in the screen).
struct SavedAttribute {
    std::uint8_t attribute = 0;
    std::uint8_t mark = 0;
    bool originMode = false;
    CharacterSets sets;
};

class Terminal : private NewLineListener {
public:
    explicit Terminal(const TerminalSettings& settings = {});
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void setReplySink(ReplySink* sink) { replies_ = sink; }
    void setEvents(TerminalEvents* events) { events_ = events; }
    // During playback no answers go to the host.
    void setPlayback(bool on) { playback_ = on; }
    bool playback() const { return playback_; }

    // New settings; a change of columns or scroll pages allocates a new screen ring.
    void applySettings(const TerminalSettings& settings);
    // A session starts: fresh screen ring, parser, character sets and modes.
    void startSession();
    // Menu "Clear Screen": empty ring, cursor home, parser and modes reset.
    void resetScreen();

    // Bytes to the emulation or the plain output (receive path, playback, local echo).
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text) {
        write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // Text the host did not send now (local echo, a macro's PRINT(): shown the same way,
    // but a query inside it is not answered.
    void writeLocal(std::span<const std::uint8_t> bytes);

    Screen& screen() { return *screen_; }
    const Screen& screen() const { return *screen_; }
    const TerminalSettings& settings() const { return settings_; }
    TerminalModes& modes() { return modes_; }
    const TerminalModes& modes() const { return modes_; }
    bool sequenceInProgress() const { return parser_.inProgress() || vt52_.inProgress(); }
    // The RLE pictures of Vidtex and VT-52; they outlive sessions until their windows close.
    PictureStore& pictures() { return pictures_; }
    const PictureStore& pictures() const { return pictures_; }
    const Vt52Parser& vt52Parser() const { return vt52_; }

    // --- Used by the emulation tables ----------------------------------------------------
    void reply(std::string_view bytes);
    void beep();
    void setPrinterEcho(bool on);
    void saveCursorAndAttribute();
    void restoreCursorAndAttribute();
    void designate(int set, std::uint8_t finalByte); // ESC ( / ESC )
    void setLineSize(std::uint8_t finalByte);        // ESC # n
    void resetModes();
    void lineFeed();
    // CSI n b: the last character written, n more times.
    void repeatLastCharacter(int n);
    // ESC # 8: the screen filled with "E", margins and origin mode reset.
    void alignmentPattern();
    // Back to the power-on tab stops (every tab width).
    void resetTabStops();

private:
    void lineEnded(int line) override;
    void control(std::uint8_t b);
    template <bool Utf8> void writeBytes(const std::uint8_t* p, const std::uint8_t* end);
    void outputText(const std::uint8_t* p, std::size_t n);
    // UTF-8 screens: one decoded character, through the character sets.
    void outputChar(char32_t c);
    // Bytes of a UTF-8 stream from p on, up to the next control byte or ESC.
    const std::uint8_t* decodeText(const std::uint8_t* p, const std::uint8_t* end);
    // A control byte or ESC cuts an unfinished UTF-8 sequence: it shows as U+FFFD.
    void cutSequence() {
        if (utf8_.abandon()) outputChar(kReplacementChar);
    }
    // The screen takes code points when the session's UTF-8 option applies.
    void applyUnicode();
    // A control byte met inside an escape sequence: CAN and SUB end the sequence, DEL is
    // ignored, the others act as they do outside one and the sequence goes on.
    void controlInSequence(std::uint8_t b);
    void newScreen();

    TerminalSettings settings_;
    const EmulationTable* table_;
    std::unique_ptr<Screen> screen_;
    AnsiParser parser_;
    Vt52Parser vt52_;
    PictureStore pictures_;
    TerminalModes modes_;
    SavedAttribute saved_;
    ReplySink* replies_ = nullptr;
    TerminalEvents* events_ = nullptr;
    bool playback_ = false;
    bool local_ = false; // inside writeLocal()
    char32_t lastPrinted_ = ' ';
    bool unicode_ = false; // settings_.utf8Active()
    Utf8Stream utf8_;
};

} // namespace telvora::terminal
