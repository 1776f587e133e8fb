// The byte filter between the received stream and the capture file: control codes chosen
// one by one, bit 8 cleared, and ANSI escape sequences removed whole.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace telvora::capture {

// The session's 34 capture flags: [0..31] drop that control code, [32] clear bit 8,
// [33] drop escape sequences.
inline constexpr int kStripBit8Flag = 32;
inline constexpr int kStripAnsiFlag = 33;
using CaptureFlags = std::array<std::uint8_t, 34>;

class CaptureFilter {
public:
    explicit CaptureFilter(const CaptureFlags& flags) : flags_(flags) {}
    // New flags for the bytes still to come (the session was edited while capturing); a
    // sequence being dropped stays dropped to its end.
    void setFlags(const CaptureFlags& flags) { flags_ = flags; }

    // Capture sees each byte before the emulation does, so the emulation's parser state
    // lags one chunk behind; the filter follows ECMA-48 sequence syntax itself. A sequence
    // the emulation had already begun when capture started is passed in here.
    void setInSequence(bool inSequence) { state_ = inSequence ? State::Escape : State::Text; }
    bool inSequence() const { return state_ != State::Text; }

    // Appends what is kept of bytes to out.
    void filter(std::span<const std::uint8_t> bytes, std::string& out);

private:
    enum class State : std::uint8_t { Text, Escape, Csi, String };
    // True when b belongs to an escape sequence (and so is dropped under the ANSI flag).
    bool sequenceByte(std::uint8_t b);

    CaptureFlags flags_;
    State state_ = State::Text;
};

} // namespace telvora::capture
