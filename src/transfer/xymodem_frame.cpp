// XModem/YModem blocks and the YModem file header: encoder and decoder.
#include "transfer/xymodem_frame.h"

#include "base/crc16.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace telvora::transfer::xy {

namespace {

constexpr std::array<std::uint8_t, 16> kAbort = {CAN, CAN, CAN, CAN, CAN, CAN, CAN, CAN,
                                                 BS,  BS,  BS,  BS,  BS,  BS,  BS,  BS};
constexpr std::array<std::uint8_t, 18> kRefuse = {CAN, CAN, CAN, CAN, CAN, CAN, CAN, CAN, BS,
                                                  BS,  BS,  BS,  BS,  BS,  BS,  BS,  BS,  BS};

// The sum is accumulated in unsigned and then truncated, which makes it the sum modulo 256.
std::uint8_t sum8(std::span<const std::uint8_t> data) {
    unsigned s = 0;
    for (std::uint8_t b : data)
        s += b;
    return static_cast<std::uint8_t>(s);
}

// Digits in base from text[pos...], stopping at the first non-digit; saturates.
std::uint64_t readNumber(std::span<const std::uint8_t> text, std::size_t& pos, unsigned base) {
    // The cap is the largest int64, so callers can cast the result to a signed type.
    constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::uint64_t v = 0;
    for (; pos < text.size(); ++pos) {
        // Bytes below '0' wrap to huge unsigned values, so the single d >= base test stops at them
        // as well as at digits too large for the base.
        const unsigned d = static_cast<unsigned>(text[pos]) - '0';
        if (d >= base) break;
        // If v * base + d would pass kMax, v sticks at kMax and stays there for the remaining
        // digits.
        v = v > (kMax - d) / base ? kMax : v * base + d;
    }
    return v;
}

void writeText(std::array<std::uint8_t, kSmallBlock>& out, std::size_t& pos,
               const std::string& text) {
    // Writing stops at index 126, so the block's last byte always stays zero, and longer text is
    // cut off.
    for (char c : text)
        if (pos < out.size() - 1) out[pos++] = static_cast<std::uint8_t>(c);
}

std::string octal(std::uint64_t v) {
    std::string s;
    // The do-while writes "0" for zero. For example, 8 gives "10" and 511 gives "777".
    do {
        s.insert(s.begin(), static_cast<char>('0' + (v & 7)));
        v >>= 3;
    } while (v != 0);
    return s;
}

} // namespace

std::span<const std::uint8_t> abortSequence() {
    return kAbort;
}
std::span<const std::uint8_t> refuseSequence() {
    return kRefuse;
}

std::size_t encodeBlock(std::span<std::uint8_t> out, std::uint8_t number,
                        std::span<const std::uint8_t> data, bool crc) {
    // Only exactly 1024 data bytes get STX; any other length is framed as SOH.
    out[0] = data.size() == kLargeBlock ? STX : SOH;
    out[1] = number;
    // The number and its complement always sum to 255: block 3 carries 252.
    out[2] = static_cast<std::uint8_t>(255 - number);
    std::memcpy(&out[3], data.data(), data.size());
    std::size_t n = 3 + data.size();
    if (crc) {
        const std::uint16_t c = base::crc16(data);
        // The CRC is sent high byte first.
        out[n++] = static_cast<std::uint8_t>(c >> 8);
        out[n++] = static_cast<std::uint8_t>(c);
    } else {
        out[n++] = sum8(data);
    }
    return n;
}

BodyCheck checkBody(std::span<const std::uint8_t> body, bool crc) {
    BodyCheck r;
    // A body too short to hold the number, the complement and the check returns all fields false.
    if (body.size() < 2 + checkLength(crc)) return r;
    r.number = body[0];
    // The sum is truncated to a byte before the comparison, so 3 + 252 matches 255.
    r.numberOk = static_cast<std::uint8_t>(body[0] + body[1]) == 255;
    const auto payload = body.subspan(2, body.size() - 2 - checkLength(crc));
    if (crc)
        r.checkOk = base::crc16(body.subspan(2)) == 0; // data then its CRC runs out to zero
    else
        r.checkOk = sum8(payload) == body.back();
    return r;
}

std::array<std::uint8_t, kSmallBlock> encodeHeader(const FileInfo& info) {
    std::array<std::uint8_t, kSmallBlock> out{};
    // An empty name leaves all 128 bytes zero, which marks the end of the batch.
    if (info.name.empty()) return out;
    std::size_t pos = 0;
    writeText(out, pos, info.name);
    // The skipped byte is already zero because the array is zero-initialised.
    ++pos; // NUL after the name
    // The length is written only when it is known, and the time only after a length and only when
    // it is positive.
    if (info.size) {
        writeText(out, pos, std::to_string(*info.size));
        if (info.mtime > 0) {
            writeText(out, pos, " ");
            writeText(out, pos, octal(static_cast<std::uint64_t>(info.mtime)));
        }
    }
    return out;
}

FileInfo decodeHeader(std::span<const std::uint8_t> data) {
    FileInfo info;
    std::size_t pos = 0;
    while (pos < data.size() && data[pos] != 0)
        info.name.push_back(static_cast<char>(data[pos++]));
    // A name that runs to the end of the data without a NUL is returned with no length or time.
    if (info.name.empty() || pos >= data.size()) return info;
    ++pos;
    // A length is read only when a digit directly follows the NUL; otherwise size stays empty.
    if (pos < data.size() && data[pos] >= '0' && data[pos] <= '9')
        info.size = readNumber(data, pos, 10);
    if (pos < data.size() && data[pos] == ' ') {
        ++pos;
        // readNumber caps at the largest int64, so this cast cannot go negative.
        info.mtime = static_cast<std::int64_t>(readNumber(data, pos, 8));
        if (pos < data.size() && data[pos] == ' ') {
            ++pos;
            // An oversized mode is clamped to 32 bits rather than wrapped.
            info.mode = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(readNumber(data, pos, 8), 0xffffffffu));
        }
    }
    return info;
}

} // namespace telvora::transfer::xy
