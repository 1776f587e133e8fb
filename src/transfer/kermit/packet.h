// Kermit packets on the wire (the Kermit protocol book, "Packet format"): MARK (SOH), LEN,
// SEQ, TYPE, DATA, CHECK, then the other side's end-of-line. Every field but MARK and the
// data is a printable character: tochar(x) = x + 32. A packet too long for LEN (more than
// 94) goes in the extended form, once both sides have agreed to long packets: LEN blank,
// then SEQ, TYPE, LENX1, LENX2 (the length of DATA and CHECK in base 95) and HCHECK (the
// single-character check of LEN..LENX2) before DATA. CHECK is one of the three block
// checks: the 6-bit folded sum (type 1), the 12-bit sum (type 2) or the 16-bit CRC
// (type 3).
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
// The longest extended packet (LENX1 * 95 + LENX2 at most 95 * 95 - 1): DATA and CHECK.
inline constexpr int kMaxLongLen = 95 * 95 - 1;
// The longest extended packet read: C-Kermit told 9,024 may send 9,025 (LENX1 a DEL).
inline constexpr int kMaxReadLongLen = 95 * 96 - 1;
// SEQ, TYPE, LENX1, LENX2, HCHECK.
inline constexpr std::size_t kLongHeader = 5;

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
// The CRC of block check type 3: CCITT polynomial, bits reflected, starting at 0
// ("123456789" gives 0x2189).
std::uint16_t crc16Kermit(std::span<const std::uint8_t> bytes);
// Characters the block check of a type (1, 2 or 3) takes.
constexpr std::size_t checkLength(int type) {
    return type == 3 ? 3 : type == 2 ? 2 : 1;
}

// What the other side asked for around each packet, and the block check both agreed.
struct Framing {
    int npad = 0;           // pad characters before MARK
    std::uint8_t padc = 0;  // the pad character
    std::uint8_t eol = kCR; // after CHECK
    int checkType = 1;      // 1, 2 or 3
};

// The most data a packet to the peer carries: what fits its MAXL as a short packet, or
// when long packets are agreed (maxLong not 0) up to its MAXLX less the fields the
// extended form adds, if that is more.
std::size_t dataCapacity(int maxl, int maxLong, int checkType);

// Appends one packet: the short form when data fits LEN, the extended form otherwise
// (callers give more than fits a short packet only once long packets are agreed); data is
// cut to what a packet can carry.
void appendPacket(std::vector<std::uint8_t>& out, std::uint8_t type, int seq,
                  std::span<const std::uint8_t> data, const Framing& framing);

struct Packet {
    std::uint8_t type = 0;
    int seq = 0;
    std::vector<std::uint8_t> data;
};

// Reads packets from a byte stream that may be cut anywhere. Bytes before a MARK are
// skipped; a LEN outside 3..94 (other than the blank of the extended form), a wrong
// header check, an extended length beyond kMaxReadLongLen or a wrong check gives Bad; a MARK
// inside a packet starts the hunt over at that MARK (the rest was a broken packet).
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
    // The block check agreed (1 until the Send-Init exchange ends). A Send-Init always
    // travels with type 1, also when it comes again after the agreement; an error packet
    // is taken with either.
    void setCheckType(int type) { checkType_ = type; }
    // Forgets a packet in progress.
    void reset() { state_ = State::Hunt; }

private:
    enum class State : std::uint8_t { Hunt, Len, Body };
    Result finishPacket();
    bool checkHolds(int type) const;
    void stripBody();

    State state_ = State::Hunt;
    bool strip_ = false;
    bool detect_ = false;
    bool long_ = false; // the extended form
    int checkType_ = 1;
    std::uint8_t len_ = 0;
    std::size_t need_ = 0;
    std::vector<std::uint8_t> body_; // what follows LEN
    Packet packet_;
};

} // namespace telvora::transfer::kermit
