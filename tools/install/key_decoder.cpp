// Key decoding: control sequences per ECMA-48 5.4 (CSI, parameter bytes 0x30-0x3F,
// intermediate bytes 0x20-0x2F, final byte 0x40-0x7E) and SS3 followed by one byte.
#include "key_decoder.h"

namespace telvora::install {

namespace {

constexpr int kEsc = 0x1b;
constexpr int kMaxSequence = 32; // longer "sequences" are cut off; the rest reads as keys

// Reads the rest of a CSI sequence up to and including its final byte.
void skipCsi(const ByteSource& next) {
    for (int i = 0; i < kMaxSequence; ++i) {
        int b = next(kEscWaitMs);
        if (b < 0x20 || b > 0x7e) return; // timeout, end of input or a stray control
        if (b >= 0x40) return;            // final byte
    }
}

Key afterEscape(const ByteSource& next) {
    int b = next(kEscWaitMs);
    if (b == '[') {
        skipCsi(next);
        return {KeyKind::Extended};
    }
    if (b == 'O') {
        next(kEscWaitMs); // the one byte that names the key
        return {KeyKind::Extended};
    }
    // A lone Escape, or Escape and another key typed together: either way the Esc key,
    // which ends the installer.
    return {KeyKind::Esc};
}

} // namespace

Key decodeKey(const ByteSource& next) {
    int b = next(-1);
    switch (b) {
    case kNoByte:
    case kInputEnded: return {KeyKind::Closed};
    case kEsc: return afterEscape(next);
    case '\r':
    case '\n': return {KeyKind::Enter};
    case 0x08:
    case 0x7f: return {KeyKind::Backspace};
    default: return {KeyKind::Char, static_cast<char>(b)};
    }
}

} // namespace telvora::install
