// Kermit packet encoder and reader.
#include "transfer/kermit/packet.h"

#include "base/crc16.h"

#include <algorithm>
#include <array>

namespace telvora::transfer::kermit {

namespace {

// Keeps the low eight bits of a sum, adds its top two bits back in and keeps six bits, so the
// result fits one tochar character; for example 0x1C5 becomes 197, plus 3 is 200, and 200 & 0x3f
// is 8.
std::uint8_t fold(unsigned s) {
    s &= 0xff;
    return static_cast<std::uint8_t>((s + ((s >> 6) & 3)) & 0x3f);
}

// The check characters of a type over bytes (LEN up to the end of DATA).
std::size_t blockCheck(int type, std::span<const std::uint8_t> bytes, std::uint8_t* to) {
    // Type 3 splits the 16-bit CRC into 4, 6 and 6 bits, giving three characters with the high
    // part first.
    if (type == 3) {
        const std::uint16_t crc = crc16Kermit(bytes);
        to[0] = tochar((crc >> 12) & 0x0f);
        to[1] = tochar((crc >> 6) & 0x3f);
        to[2] = tochar(crc & 0x3f);
        return 3;
    }
    // Type 2 sends the plain byte sum as two six-bit characters, high first; bits above the
    // twelfth are dropped.
    if (type == 2) {
        unsigned s = 0;
        for (std::uint8_t b : bytes)
            s += b;
        to[0] = tochar(static_cast<int>((s >> 6) & 0x3f));
        to[1] = tochar(static_cast<int>(s & 0x3f));
        return 2;
    }
    // Any other type, 1 included, is the one folded character.
    to[0] = tochar(checksum(bytes));
    return 1;
}

} // namespace

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    unsigned s = 0;
    for (std::uint8_t b : bytes)
        s += b;
    return fold(s);
}

std::uint16_t crc16Kermit(std::span<const std::uint8_t> bytes) {
    return base::crc16Reflected(bytes);
}

// The larger of the room in a short packet (MAXL clamped, less SEQ, TYPE and check) and in a long
// one (less the extended header and check). A peer with no long packets gives a small or negative
// long figure, so the short one wins.
std::size_t dataCapacity(int maxl, int maxLong, int checkType) {
    const int check = static_cast<int>(checkLength(checkType));
    const int shortOnes = std::clamp(maxl, 10, kMaxLen) - 2 - check;
    const int longOnes = std::min(maxLong, kMaxLongLen) - static_cast<int>(kLongHeader) - check;
    return static_cast<std::size_t>(std::max(shortOnes, longOnes));
}

void appendPacket(std::vector<std::uint8_t>& out, std::uint8_t type, int seq,
                  std::span<const std::uint8_t> data, const Framing& framing) {
    const std::size_t check = checkLength(framing.checkType);
    // Data plus check must stay within what the two base-95 length characters can state.
    data = data.first(std::min(data.size(), kMaxLongLen - check));
    // Padding goes before MARK, and a negative count gives none.
    out.insert(out.end(), static_cast<std::size_t>(std::max(framing.npad, 0)), framing.padc);
    const std::size_t start = out.size();
    out.push_back(kMark);
    // LEN counts SEQ, TYPE, data and check. Above kMaxLen, LEN is 0 and LENX1/LENX2 carry data
    // plus check in base 95, so 200 becomes 2 and 10.
    if (2 + check + data.size() <= static_cast<std::size_t>(kMaxLen)) {
        out.push_back(tochar(static_cast<int>(2 + check + data.size())));
        out.push_back(tochar(seq & 63));
        out.push_back(type);
    } else {
        const int n = static_cast<int>(data.size() + check);
        out.push_back(tochar(0));
        out.push_back(tochar(seq & 63));
        out.push_back(type);
        out.push_back(tochar(n / 95));
        out.push_back(tochar(n % 95));
        // The header check covers LEN up to LENX2, which is everything appended since MARK.
        out.push_back(tochar(checksum(std::span(out).subspan(start + 1))));
    }
    out.insert(out.end(), data.begin(), data.end());
    std::array<std::uint8_t, 3> sum{};
    // The min keeps the copy within the three-byte array.
    const std::size_t n = std::min(
        blockCheck(framing.checkType, std::span(out).subspan(start + 1), sum.data()), sum.size());
    out.insert(out.end(), sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(n));
    out.push_back(framing.eol);
}

// Returns the count of bytes used, stopping right after a whole or rejected packet so the caller
// can act on it. When the input runs out mid-packet, r stays None and state_ carries over to the
// next call.
std::size_t PacketReader::feed(std::span<const std::uint8_t> in, Result& r) {
    r = Result::None;
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint8_t raw = in[i++];
        const std::uint8_t b7 = raw & 0x7f;
        switch (state_) {
        case State::Hunt:
            if (b7 == kMark) state_ = State::Len;
            break;
        case State::Len: {
            if (b7 == kMark) break; // a MARK again: still before LEN
            const int len = unchar(b7);
            // LEN 0 announces the extended header.
            long_ = len == 0;
            if (!long_ && (len < kMinLen || len > kMaxLen)) {
                state_ = State::Hunt;
                r = Result::Bad;
                return i;
            }
            // The LEN character is kept because every block check covers it.
            len_ = b7;
            // A short packet needs LEN more bytes (SEQ, TYPE, data, check); a long one first needs
            // its extended header.
            need_ = long_ ? kLongHeader : static_cast<std::size_t>(len);
            body_.clear();
            state_ = State::Body;
            break;
        }
        case State::Body:
            if ((strip_ ? b7 : raw) == kMark) { // a broken packet: the hunt starts over
                state_ = State::Len;
                break;
            }
            body_.push_back(raw);
            if (body_.size() < need_) break;
            // need_ equals kLongHeader only until the header is taken, since it grows here, so
            // this runs once per packet.
            if (long_ && need_ == kLongHeader) {
                // The extended header is complete: its own check, then the length.
                std::uint8_t head[kLongHeader];
                head[0] = len_;
                for (std::size_t k = 0; k < 4; ++k)
                    head[k + 1] = strip_ || detect_ ? body_[k] & 0x7f : body_[k];
                const int hcheck = unchar(strip_ || detect_ ? body_[4] & 0x7f : body_[4]);
                // For example LENX1 2 and LENX2 10 give 2*95+10 = 200 bytes still to come, check
                // included.
                const int n = unchar(head[3]) * 95 + unchar(head[4]);
                if (checksum(std::span(head, kLongHeader)) != hcheck || unchar(head[3]) < 0 ||
                    unchar(head[4]) < 0 || n < 1 || n > kMaxReadLongLen) {
                    state_ = State::Hunt;
                    r = Result::Bad;
                    return i;
                }
                need_ = kLongHeader + static_cast<std::size_t>(n);
                body_.reserve(need_);
                break;
            }
            state_ = State::Hunt;
            r = finishPacket();
            return i;
        }
    }
    return i;
}

// Recomputes the check over LEN and the body without its check characters, then compares it with
// those characters; a body too short for header plus check fails.
bool PacketReader::checkHolds(int type) const {
    const std::size_t check = checkLength(type);
    const std::size_t header = long_ ? kLongHeader : 2;
    if (body_.size() < header + check) return false;
    std::vector<std::uint8_t> covered;
    covered.reserve(body_.size() + 1 - check);
    covered.push_back(len_);
    covered.insert(covered.end(), body_.begin(), body_.end() - static_cast<std::ptrdiff_t>(check));
    std::uint8_t sum[3];
    blockCheck(type, covered, sum);
    return std::equal(sum, sum + check, body_.end() - static_cast<std::ptrdiff_t>(check));
}

void PacketReader::stripBody() {
    for (std::uint8_t& b : body_)
        b &= 0x7f;
}

PacketReader::Result PacketReader::finishPacket() {
    if (strip_) stripBody();
    // A Send-Init travels with type 1 (also one sent again after the agreement), and so
    // may an error packet from a side that gave up before or while agreeing.
    const std::uint8_t type = body_.size() > 1 ? body_[1] & 0x7f : 0;
    auto holds = [&] {
        if (checkHolds(checkType_)) return checkType_;
        if (checkType_ != 1 && (type == 'S' || type == 'E') && checkHolds(1)) return 1;
        return 0;
    };
    int used = holds();
    // With parity detection on, a failed check is tried again with bit 7 cleared. If that holds,
    // strip_ stays on, and every later packet is stripped before it is checked.
    if (used == 0) {
        if (strip_ || !detect_) return Result::Bad;
        stripBody();
        used = holds();
        if (used == 0) return Result::Bad;
        strip_ = true;
    }
    packet_.seq = unchar(body_[0]);
    packet_.type = body_[1];
    // unchar of a byte below space is negative and is rejected here.
    if (packet_.seq < 0 || packet_.seq > 63) return Result::Bad;
    const std::size_t header = long_ ? kLongHeader : 2;
    // The data sits between the header and the check characters of whichever type held.
    packet_.data.assign(body_.begin() + static_cast<std::ptrdiff_t>(header),
                        body_.end() - static_cast<std::ptrdiff_t>(checkLength(used)));
    return Result::Packet;
}

} // namespace telvora::transfer::kermit
