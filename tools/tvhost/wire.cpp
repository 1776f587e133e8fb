/*
 * Builds and reads the link's frames. frameBytes wraps up to kMaxData data bytes in a frame and
 * checks the length, block, type and data with remainder1021. FrameCollector::push takes line
 * bytes one at a time, holds them until a whole frame is in, then checks it with the same
 * remainder. After any complete frame, good or bad, its buffer is empty again, so the next frame
 * must begin with STX.
 */
#include "wire.h"

#include "base/crc16.h"

namespace telvora::tvhost {

std::uint16_t remainder1021(std::span<const std::uint8_t> bytes) {
    // Bit by bit would be: shift each data bit in at bit 0, XOR 0x1021 when bit 15 falls
    // out. A byte at a time, the top byte's reduction comes from the table.
    unsigned r = 0;
    // Each step shifts the running remainder left by one byte, brings the new byte in at the
    // bottom, and reduces the byte that fell off the top through the table; an empty span returns
    // 0.
    for (const std::uint8_t b : bytes) {
        const unsigned top = (r >> 8) & 0xff;
        r = (((r << 8) & 0xff00) | b) ^ base::kCrc16Table[top];
    }
    return static_cast<std::uint16_t>(r);
}

std::vector<std::uint8_t> frameBytes(std::uint8_t type, std::uint16_t block,
                                     std::span<const std::uint8_t> data) {
    // Longer data is cut to the first kMaxData bytes, and the length field says so: 1500 bytes go
    // out as 1024, written 0x00, 0x04.
    const std::size_t n = data.size() < wire::kMaxData ? data.size() : wire::kMaxData;
    std::vector<std::uint8_t> body{
        static_cast<std::uint8_t>(n & 0xff), static_cast<std::uint8_t>(n >> 8),
        static_cast<std::uint8_t>(block & 0xff), static_cast<std::uint8_t>(block >> 8), type};
    body.insert(body.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    // The check covers only the body (length, block, type, data), not STX, the check itself or
    // ETX.
    const std::uint16_t c = remainder1021(body);
    std::vector<std::uint8_t> out;
    out.reserve(body.size() + 4);
    out.push_back(wire::STX);
    out.push_back(static_cast<std::uint8_t>(c & 0xff));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(wire::ETX);
    return out;
}

FrameCollector::Got FrameCollector::push(std::uint8_t b) {
    // A stray byte between frames is reported as Garbled and not stored, so the collector waits
    // for the next STX.
    if (bytes_.empty() && b != wire::STX) return Got::Garbled;
    bytes_.push_back(b);
    // Eight bytes are STX, check, length, block and type; only then can the length be read.
    if (bytes_.size() < 8) return Got::Nothing;
    const std::size_t n = bytes_[3] | (bytes_[4] << 8);
    if (n > wire::kMaxData) {
        bytes_.clear();
        return Got::Garbled;
    }
    // A whole frame is n + 9 bytes: 8 of header, n of data and the closing byte, so 10 data bytes
    // make 19.
    if (bytes_.size() < n + 9) return Got::Nothing;
    const std::uint16_t sent = static_cast<std::uint16_t>(bytes_[1] | (bytes_[2] << 8));
    // The check runs from offset 3 over length, block, type and data, which is n + 5 bytes,
    // matching what frameBytes covered.
    const bool good = remainder1021({bytes_.data() + 3, n + 5}) == sent;
    // On a bad check, frame keeps whatever the last good frame left in it.
    if (good) {
        frame.block = static_cast<std::uint16_t>(bytes_[5] | (bytes_[6] << 8));
        frame.type = bytes_[7];
        frame.data.assign(bytes_.begin() + 8, bytes_.begin() + 8 + static_cast<std::ptrdiff_t>(n));
    }
    bytes_.clear();
    return good ? Got::Frame : Got::Garbled;
}

} // namespace telvora::tvhost
