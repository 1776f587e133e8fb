#include "pctopc/packet.h"

#include "base/crc16.h"

#include <algorithm>

namespace telvora::pctopc {

// Table form of the bitwise register: shifting a byte's 8 bits in at the bottom of the
// register and reducing by what falls out at the top is the same as XORing the table
// entry for the register's top byte into the register shifted left by 8 with the byte.
std::uint16_t linkCheck(std::span<const std::uint8_t> bytes) {
    std::uint16_t reg = 0;
    for (const std::uint8_t b : bytes)
        reg = static_cast<std::uint16_t>(((reg << 8) | b) ^ base::kCrc16Table[reg >> 8]);
    return reg;
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, static_cast<std::uint16_t>(v));
    putU16(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t getU16(std::span<const std::uint8_t> at) {
    return at.size() < 2 ? 0 : static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t getU32(std::span<const std::uint8_t> at) {
    return at.size() < 4 ? 0 : getU16(at) | static_cast<std::uint32_t>(getU16(at.subspan(2))) << 16;
}

std::vector<std::uint8_t> encodePacket(std::uint8_t type, std::uint16_t block,
                                       std::span<const std::uint8_t> data) {
    const std::size_t n = std::min(data.size(), kMaxData);
    std::vector<std::uint8_t> p;
    p.reserve(n + kFraming);
    p.push_back(kStx);
    putU16(p, 0); // check, filled in below
    putU16(p, static_cast<std::uint16_t>(n));
    putU16(p, block);
    p.push_back(type);
    p.insert(p.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    const std::uint16_t check = linkCheck({p.data() + 3, n + 5});
    p[1] = static_cast<std::uint8_t>(check);
    p[2] = static_cast<std::uint8_t>(check >> 8);
    p.push_back(kEtx);
    return p;
}

std::vector<std::uint8_t> textData(std::string_view text, std::span<const std::uint8_t> extra) {
    std::vector<std::uint8_t> d(text.begin(), text.end());
    d.push_back(0);
    d.insert(d.end(), extra.begin(), extra.end());
    return d;
}

PacketReader::Event PacketReader::take(std::uint8_t byte) {
    if (have_ == 0) need_ = kHeaderSize;
    buf_[have_++] = byte;
    if (have_ == 1 && byte != kStx) {
        have_ = 0;
        return Event::Bad;
    }
    if (have_ == kHeaderSize) {
        const std::size_t length = getU16({buf_.data() + 3, 2});
        if (length > kMaxData) { // would overrun the packet buffer
            have_ = 0;
            return Event::Bad;
        }
        need_ = kFraming + length;
    }
    if (have_ < need_) return Event::None;
    const std::size_t length = need_ - kFraming;
    have_ = 0;
    // The ETX is not checked: the check value already covers everything it could tell.
    if (linkCheck({buf_.data() + 3, length + 5}) != getU16({buf_.data() + 1, 2})) return Event::Bad;
    packet_.block = getU16({buf_.data() + 5, 2});
    packet_.type = buf_[7];
    packet_.data.assign(buf_.begin() + 8, buf_.begin() + 8 + static_cast<std::ptrdiff_t>(length));
    return Event::Complete;
}

} // namespace telvora::pctopc
