// Kermit packets on the wire (the Kermit protocol book, "Packet format"): MARK (SOH), LEN,
// SEQ, TYPE, DATA, CHECK, then the other side's end-of-line. Every field but MARK and the
// data is a printable character: tochar(x) = x + 32. Only short packets (LEN 3..94) and
// the 6-bit single-character check (block check type 1) are spoken here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace telvora::transfer::kermit {

inline constexpr std::uint8_t kMark = 0x01; // SOH
inline constexpr std::uint8_t kCR = 0x0d;
// LEN counts SEQ, TYPE, DATA and CHECK: 3 for an empty packet, 94 at most.
inline constexpr int kMinLen = 3;
inline constexpr int kMaxLen = 94;
inline constexpr std::size_t kMaxData = kMaxLen - 3;

constexpr std::uint8_t tochar(int x) {
    return static_cast<std::uint8_t>(x + 32);
}
constexpr int unchar(std::uint8_t c) {
    return static_cast<int>(c) - 32;
}
constexpr std::uint8_t ctl(std::uint8_t c) {
    return static_cast<std::uint8_t>(c ^ 0x40);
}

// Block check type 1 over LEN, SEQ, TYPE and DATA: the sum folded to six bits.
std::uint8_t checksum(std::span<const std::uint8_t> bytes);

// What the other side asked for around each packet.
struct Framing {
    int npad = 0;           // pad characters before MARK
    std::uint8_t padc = 0;  // the pad character
    std::uint8_t eol = kCR; // after CHECK
};

// Appends one packet; data is cut to kMaxData bytes (callers never give more).
void appendPacket(std::vector<std::uint8_t>& out, std::uint8_t type, int seq,
                  std::span<const std::uint8_t> data, const Framing& framing);

struct Packet {
    std::uint8_t type = 0;
    int seq = 0;
    std::vector<std::uint8_t> data;
};

// Reads packets from a byte stream that may be cut anywhere. Bytes before a MARK are
// skipped; a LEN outside 3..94 or a wrong check gives Bad; a MARK inside a packet starts
// the hunt over at that MARK (the rest was a broken packet).
class PacketReader {
public:
    enum class Result : std::uint8_t { None, Packet, Bad };

    // Takes bytes up to the end of one packet (or all of them when none ends); r tells
    // what ended, the packet is then in packet().
    std::size_t feed(std::span<const std::uint8_t> in, Result& r);
    const Packet& packet() const { return packet_; }

    // Bit 7 is parity, not data: it is removed from every byte (a 7-bit line).
    void setStripParity(bool on) { strip_ = on; }
    bool stripParity() const { return strip_; }
    // While no parameters are agreed, a packet whose check fails as read but holds with
    // bit 7 removed is taken, and parity is stripped from then on (a peer that sends
    // parity on a line we opened with 8 data bits).
    void setDetectParity(bool on) { detect_ = on; }
    // Forgets a packet in progress.
    void reset() { state_ = State::Hunt; }

private:
    enum class State : std::uint8_t { Hunt, Len, Body };
    Result finishPacket();

    State state_ = State::Hunt;
    bool strip_ = false;
    bool detect_ = false;
    std::uint8_t len_ = 0;
    std::size_t need_ = 0;
    std::size_t have_ = 0;
    std::uint8_t body_[kMaxLen] = {};
    Packet packet_;
};

} // namespace telvora::transfer::kermit
