// B+ packets on the wire: the quote table, the two checks, the packet encoder and the
// reader that turns received bytes into packets and the short signals between them
// (acknowledgements, NAK, ENQ, the wait request).
//
// A packet is DLE 'B', a sequence digit, the body (a type letter and data), ETX and the
// check (one checksum byte, or the CRC-16 high byte first). Body and check bytes marked
// in the quote table go as DLE followed by the byte + 40h (00h..1Fh) or - 20h (80h..9Fh).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace telvora::transfer::bplus {

inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEnq = 0x05;
inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kXon = 0x11;
inline constexpr std::uint8_t kXoff = 0x13;
inline constexpr std::uint8_t kNak = 0x15;

// The longest body we accept: a type letter, 1024 data bytes and a little slack.
inline constexpr std::size_t kMaxBody = 1032;
// The largest block of file data in one 'N' packet.
inline constexpr std::size_t kMaxBlock = 1024;

// 64 bits, most significant first: bytes 0..3 mark 00h..1Fh, bytes 4..7 mark 80h..9Fh.
using QuoteSet = std::array<std::uint8_t, 8>;
// ETX, ENQ, DLE, XON, XOFF, NAK.
inline constexpr QuoteSet kDefaultQuoteSet{0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr QuoteSet kQuoteEverything{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

class QuoteTable {
public:
    QuoteTable() { add(kDefaultQuoteSet); }
    void clear() { quoted_.fill(false); }
    void add(const QuoteSet& set);
    bool quoted(std::uint8_t b) const { return quoted_[b]; }

private:
    std::array<bool, 256> quoted_{};
};

// The byte that follows DLE for a quoted byte, and back.
constexpr std::uint8_t quoteByte(std::uint8_t b) {
    return static_cast<std::uint8_t>(b < 0x20 ? b + 0x40 : b - 0x20);
}
constexpr std::uint8_t unquoteByte(std::uint8_t c) {
    return static_cast<std::uint8_t>((c & 0x1F) | (c >= 0x60 ? 0x80 : 0));
}

enum class Check : std::uint8_t { Checksum, Crc };

// The rotating 8-bit checksum, one byte at a time.
constexpr std::uint8_t checksumUpdate(std::uint8_t sum, std::uint8_t byte) {
    unsigned s = static_cast<unsigned>(sum) << 1;
    if (s > 255) s = (s & 0xFF) | 1;
    s += byte;
    if (s > 255) s = (s & 0xFF) + 1;
    return static_cast<std::uint8_t>(s);
}

// Check value of a packet: the digit, the body and ETX.
std::uint16_t packetCheck(Check method, std::uint8_t digit, std::span<const std::uint8_t> body);

// Appends the whole packet (DLE 'B' digit body ETX check) to out.
void encodePacket(std::vector<std::uint8_t>& out, std::uint8_t digit,
                  std::span<const std::uint8_t> body, Check method, const QuoteTable& quotes);

// Reads the received stream one byte at a time.
class Reader {
public:
    enum class Event : std::uint8_t {
        None,     // nothing complete yet
        Packet,   // a packet with a good check: digit() and body()
        BadCheck, // a packet whose check did not match
        TooLong,  // a body longer than kMaxBody (the rest of it is skipped)
        Ack,      // DLE and a digit outside a packet: digit()
        Wait,     // DLE ';': the other side asks for patience
        Enq,      // ENQ outside a packet (or one that broke off a packet)
        Nak,      // NAK outside a packet
        Etx,      // a stray ETX outside a packet
    };

    void setCheck(Check c) { check_ = c; }
    // Packet reading begins after DLE 'B' (the terminal already saw them).
    void startInPacket();
    void reset() { state_ = State::Hunt; }
    Event see(std::uint8_t byte);

    std::uint8_t digit() const { return digit_; }
    std::span<const std::uint8_t> body() const { return {body_.data(), bodyLen_}; }
    bool inPacket() const { return state_ != State::Hunt && state_ != State::Dle; }

private:
    enum class State : std::uint8_t { Hunt, Dle, Digit, Body, BodyDle, Check, CheckDle };
    Event endOfCheck(std::uint8_t byte);

    Check check_ = Check::Checksum;
    State state_ = State::Hunt;
    std::uint8_t digit_ = 0;
    std::array<std::uint8_t, kMaxBody> body_{};
    std::size_t bodyLen_ = 0;
    bool overflow_ = false;
    std::uint16_t running_ = 0; // checksum or CRC over what has come so far
    int checkBytes_ = 0;        // check bytes still to come
};

} // namespace telvora::transfer::bplus
