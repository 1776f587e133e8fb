// B+ packet encoding and the byte-at-a-time reader.
#include "transfer/bplus/packet.h"

#include "base/crc16.h"

namespace telvora::transfer::bplus {

namespace {
constexpr std::uint16_t kCrcStart = 0xFFFF;

// The CRC starts from FFFFh and the checksum from 0.
std::uint16_t checkStart(Check method) {
    return method == Check::Crc ? kCrcStart : 0;
}

std::uint16_t checkUpdate(Check method, std::uint16_t value, std::uint8_t byte) {
    if (method == Check::Crc) return base::crc16Update(value, byte);
    // The checksum carries only the low byte of the running value.
    return checksumUpdate(static_cast<std::uint8_t>(value), byte);
}

void putQuoted(std::vector<std::uint8_t>& out, std::uint8_t b, const QuoteTable& quotes) {
    if (quotes.quoted(b)) {
        out.push_back(kDle);
        out.push_back(quoteByte(b));
    } else {
        out.push_back(b);
    }
}
} // namespace

void QuoteTable::add(const QuoteSet& set) {
    for (int i = 0; i < 8; ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (set[static_cast<std::size_t>(i)] & (0x80 >> bit)) {
                // Bytes 4..7 start at 80h - 32, so i * 8 lands in 80h..9Fh. For example, byte 4
                // with its top bit set marks 80h.
                const int base = i < 4 ? 0x00 : 0x80 - 32;
                quoted_[static_cast<std::size_t>(base + i * 8 + bit)] = true;
            }
}

// The check covers the digit, the unquoted body and ETX, but not the leading DLE 'B'.
std::uint16_t packetCheck(Check method, std::uint8_t digit, std::span<const std::uint8_t> body) {
    std::uint16_t v = checkUpdate(method, checkStart(method), digit);
    for (std::uint8_t b : body)
        v = checkUpdate(method, v, b);
    return checkUpdate(method, v, kEtx);
}

void encodePacket(std::vector<std::uint8_t>& out, std::uint8_t digit,
                  std::span<const std::uint8_t> body, Check method, const QuoteTable& quotes) {
    // The reserve covers the worst case of every body byte quoted, plus 8 bytes for framing and
    // the check.
    out.reserve(out.size() + body.size() * 2 + 8);
    out.push_back(kDle);
    out.push_back('B');
    out.push_back(digit);
    for (std::uint8_t b : body)
        putQuoted(out, b, quotes);
    // ETX goes out unquoted, so the reader takes it as the end of the body.
    out.push_back(kEtx);
    const std::uint16_t check = packetCheck(method, digit, body);
    // The CRC goes high byte first and the checksum sends only the low byte. Check bytes are
    // quoted like body bytes.
    if (method == Check::Crc) putQuoted(out, static_cast<std::uint8_t>(check >> 8), quotes);
    putQuoted(out, static_cast<std::uint8_t>(check), quotes);
}

// This entry point is used when DLE 'B' has already been consumed elsewhere, so reading goes
// straight to the sequence digit.
void Reader::startInPacket() {
    state_ = State::Digit;
}

Reader::Event Reader::endOfCheck(std::uint8_t byte) {
    if (check_ == Check::Crc) {
        // The received CRC bytes are fed into the running CRC. The packet counts as good only when
        // the value ends at 0 after both bytes.
        running_ = base::crc16Update(running_, byte);
        if (--checkBytes_ > 0) return Event::None;
    } else {
        // The single checksum byte is compared directly, and 0 stands for a match so the test
        // below serves both methods.
        running_ = static_cast<std::uint16_t>(running_ == byte ? 0 : 1);
    }
    state_ = State::Hunt;
    // An overflowed body reports TooLong even when its check matched.
    if (overflow_) return Event::TooLong;
    return running_ == 0 ? Event::Packet : Event::BadCheck;
}

Reader::Event Reader::see(std::uint8_t b) {
    switch (state_) {
    case State::Hunt:
        switch (b) {
        // Outside a packet only DLE, ENQ, NAK and ETX mean anything; every other byte is dropped.
        case kDle: state_ = State::Dle; return Event::None;
        case kEnq: return Event::Enq;
        case kNak: return Event::Nak;
        case kEtx: return Event::Etx;
        default: return Event::None;
        }
    case State::Dle:
        // Every case falls back to Hunt unless it says otherwise. With DLE DLE the second DLE
        // stays pending, so it can still begin a sequence.
        state_ = State::Hunt;
        if (b == 'B') {
            state_ = State::Digit;
        } else if (b >= '0' && b <= '9') {
            digit_ = b;
            return Event::Ack;
        } else if (b == ';') {
            return Event::Wait;
        } else if (b == kDle) {
            state_ = State::Dle;
        } else if (b == kEnq) {
            return Event::Enq;
        }
        return Event::None;
    case State::Digit:
        // The first byte after DLE 'B' is taken as the digit, whatever its value, and it starts a
        // fresh body and check.
        digit_ = b;
        bodyLen_ = 0;
        overflow_ = false;
        running_ = checkUpdate(check_, checkStart(check_), b);
        state_ = State::Body;
        return Event::None;
    case State::Body:
        // An unquoted ETX ends the body and is counted in the check.
        if (b == kEtx) {
            running_ = checkUpdate(check_, running_, b);
            checkBytes_ = check_ == Check::Crc ? 2 : 1;
            state_ = State::Check;
            return Event::None;
        }
        if (b == kDle) {
            state_ = State::BodyDle;
            return Event::None;
        }
        if (b == kEnq) { // the other side gave up on this packet and asks where we stand
            state_ = State::Hunt;
            return Event::Enq;
        }
        break;
    case State::BodyDle:
        // The byte is unquoted and then goes on as a body byte, so the check covers the original
        // value. DLE 43h gives 03h; DLE 60h gives 80h.
        b = unquoteByte(b);
        state_ = State::Body;
        break;
    case State::Check:
        if (b == kDle) {
            state_ = State::CheckDle;
            return Event::None;
        }
        return endOfCheck(b);
    case State::CheckDle: state_ = State::Check; return endOfCheck(unquoteByte(b));
    }
    // A body byte.
    running_ = checkUpdate(check_, running_, b);
    // Bytes beyond kMaxBody still go into the check but are dropped from the body, and the packet
    // ends as TooLong.
    if (bodyLen_ < body_.size())
        body_[bodyLen_++] = b;
    else
        overflow_ = true;
    return Event::None;
}

} // namespace telvora::transfer::bplus
