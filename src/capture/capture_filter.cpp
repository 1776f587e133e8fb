#include "capture/capture_filter.h"

namespace telvora::capture {

namespace {
constexpr std::uint8_t kEsc = 0x1b;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1a;
constexpr std::uint8_t kBel = 0x07;
} // namespace

// ECMA-48 5.3/5.4: ESC, intermediates 20h-2Fh, a final 30h-7Eh; CSI ("ESC [") takes
// parameters and intermediates 20h-3Fh up to a final 40h-7Eh; the control strings
// (DCS, OSC, PM, APC, SOS) run to ST ("ESC \") or BEL. CAN and SUB cancel any of them.
bool CaptureFilter::sequenceByte(std::uint8_t b) {
    if (b == kEsc) {
        state_ = State::Escape;
        return true;
    }
    switch (state_) {
    case State::Text: return false;
    case State::Escape:
        if (b == kCan || b == kSub) {
            state_ = State::Text;
        } else if (b == '[') {
            state_ = State::Csi;
        } else if (b == 'P' || b == ']' || b == '^' || b == '_' || b == 'X') {
            state_ = State::String;
        } else if (b >= 0x30 && b <= 0x7e) {
            state_ = State::Text;
        }
        return true;
    case State::Csi:
        if (b == kCan || b == kSub || (b >= 0x40 && b <= 0x7e)) state_ = State::Text;
        return true;
    case State::String:
        if (b == kBel || b == kCan || b == kSub) state_ = State::Text;
        return true;
    }
    return false;
}

void CaptureFilter::filter(std::span<const std::uint8_t> bytes, std::string& out) {
    const bool stripBit8 = flags_[kStripBit8Flag] != 0;
    const bool stripAnsi = flags_[kStripAnsiFlag] != 0;
    for (std::uint8_t b : bytes) {
        if (stripBit8) b &= 0x7f;
        if (stripAnsi && sequenceByte(b)) continue;
        if (b < 32 && flags_[b] != 0) continue;
        out.push_back(static_cast<char>(b));
    }
}

} // namespace telvora::capture
