// Kermit packet encoder and reader.
#include "transfer/kermit/packet.h"

#include <algorithm>

namespace telvora::transfer::kermit {

namespace {
std::uint8_t fold(unsigned s) {
    s &= 0xff;
    return static_cast<std::uint8_t>((s + ((s >> 6) & 3)) & 0x3f);
}
} // namespace

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    unsigned s = 0;
    for (std::uint8_t b : bytes)
        s += b;
    return fold(s);
}

void appendPacket(std::vector<std::uint8_t>& out, std::uint8_t type, int seq,
                  std::span<const std::uint8_t> data, const Framing& framing) {
    data = data.first(std::min(data.size(), kMaxData));
    out.insert(out.end(), static_cast<std::size_t>(std::max(framing.npad, 0)), framing.padc);
    const std::size_t start = out.size();
    out.push_back(kMark);
    out.push_back(tochar(static_cast<int>(data.size()) + 3));
    out.push_back(tochar(seq & 63));
    out.push_back(type);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(tochar(checksum(std::span(out).subspan(start + 1))));
    out.push_back(framing.eol);
}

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
            if (len < kMinLen || len > kMaxLen) {
                state_ = State::Hunt;
                r = Result::Bad;
                return i;
            }
            len_ = b7;
            need_ = static_cast<std::size_t>(len);
            have_ = 0;
            state_ = State::Body;
            break;
        }
        case State::Body:
            if ((strip_ ? b7 : raw) == kMark) { // a broken packet: the hunt starts over
                state_ = State::Len;
                break;
            }
            body_[have_++] = raw;
            if (have_ == need_) {
                state_ = State::Hunt;
                r = finishPacket();
                return i;
            }
            break;
        }
    }
    return i;
}

PacketReader::Result PacketReader::finishPacket() {
    const std::span<const std::uint8_t> body(body_, need_);
    auto sumOf = [&](bool strip) {
        unsigned s = len_;
        for (std::size_t k = 0; k + 1 < body.size(); ++k)
            s += strip ? (body[k] & 0x7f) : body[k];
        return fold(s);
    };
    auto checkOf = [&](bool strip) {
        return unchar(strip ? static_cast<std::uint8_t>(body.back() & 0x7f) : body.back());
    };
    bool strip = strip_;
    if (sumOf(strip) != checkOf(strip)) {
        if (strip || !detect_ || sumOf(true) != checkOf(true)) return Result::Bad;
        strip = strip_ = true;
    }
    auto plain = [&](std::uint8_t b) { return strip ? static_cast<std::uint8_t>(b & 0x7f) : b; };
    packet_.seq = unchar(plain(body[0]));
    packet_.type = plain(body[1]);
    if (packet_.seq < 0 || packet_.seq > 63) return Result::Bad;
    packet_.data.clear();
    for (std::size_t k = 2; k + 1 < body.size(); ++k)
        packet_.data.push_back(plain(body[k]));
    return Result::Packet;
}

} // namespace telvora::transfer::kermit
