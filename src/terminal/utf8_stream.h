// UTF-8 received a byte at a time: the decoder keeps a character cut between two reads.
// Malformed input gives U+FFFD and loses nothing: a byte that cannot continue the
// sequence ends it (one U+FFFD) and is then decoded on its own. The second byte's range
// is checked at once, so overlong forms, surrogates and values above U+10FFFF give one
// U+FFFD per byte, as the common decoders (Python, browsers) do.
#pragma once
#include <cstdint>

namespace telvora::terminal {

constexpr char32_t kReplacementChar = 0xFFFD;

class Utf8Stream {
public:
    // The result of one byte: nothing yet, or one or two characters (a U+FFFD for the
    // broken sequence followed by what the byte itself decoded to).
    struct Out {
        int count = 0;
        char32_t chars[2] = {0, 0};
    };
    Out feed(std::uint8_t b);
    bool inSequence() const { return need_ > 0; }
    // A control byte cut the sequence: U+FFFD if one was open.
    bool abandon() {
        const bool was = need_ > 0;
        need_ = 0;
        return was;
    }
    void reset() { need_ = 0; }

private:
    Out start(std::uint8_t b);
    int need_ = 0;
    char32_t code_ = 0;
    std::uint8_t lower_ = 0x80;
    std::uint8_t upper_ = 0xBF;
};

// Cells a character takes on the screen: 2 for East Asian wide and full-width characters
// and emoji, 1 for the others.
int cellWidth(char32_t c);

} // namespace telvora::terminal
