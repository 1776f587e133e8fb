// Kermit data encoding and decoding.
#include "transfer/kermit/data_codec.h"

#include "transfer/kermit/packet.h"

namespace telvora::transfer::kermit {

namespace {

// Runs shorter than this go out byte by byte: a group of three costs as much.
constexpr std::size_t kMinRun = 3;

// Control characters that lines, terminal servers and Kermit itself may act on: NUL,
// the packet mark, ^C, CR, DLE, XON, XOFF, ESC, the Telnet and terminal-server escapes
// 1Ch..1Eh, DEL, and their 8-bit forms with the C1 controls that matter (CSI, OSC...).
// Cautious prefixing sends every other control character as it is, for receivers that take
// any character between the prefixes as data (the Kermit protocol book, "unprefixing").
constexpr bool unsafeControl(std::uint8_t b) {
    switch (b) {
    case 0x00:
    case 0x01:
    case 0x03:
    case 0x0d:
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x1b:
    case 0x1c:
    case 0x1d:
    case 0x1e:
    case 0x7f:
    case 0x80:
    case 0x81:
    case 0x83:
    case 0x8d:
    case 0x90:
    case 0x91:
    case 0x93:
    case 0x9b:
    case 0x9c:
    case 0x9d:
    case 0x9e:
    case 0x9f:
    case 0xff: return true;
    default: return false;
    }
}

// One byte with its prefixes, at most four characters.
std::size_t encodeByte(std::uint8_t b, const Prefixes& p, std::uint8_t* to) {
    std::size_t n = 0;
    if (p.qbin && (b & 0x80)) {
        to[n++] = *p.qbin;
        b &= 0x7f;
    }
    const std::uint8_t b7 = b & 0x7f;
    if ((b7 < 32 || b7 == 127) && (!p.cautious || unsafeControl(b))) {
        to[n++] = p.qctl;
        b = ctl(b);
    } else if (b7 == p.qctl || (p.qbin && b7 == *p.qbin) || (p.rept && b7 == *p.rept)) {
        to[n++] = p.qctl;
    }
    to[n++] = b;
    return n;
}

// A character after the control prefix is a control character in disguise when it lies
// in '?'..'_' (without bit 7); otherwise it is a prefix character taken as it is.
std::uint8_t unprefix(std::uint8_t c) {
    const std::uint8_t c7 = c & 0x7f;
    return c7 >= 0x3f && c7 <= 0x5f ? ctl(c) : c;
}

} // namespace

std::size_t encodeData(std::span<const std::uint8_t> in, const Prefixes& p, std::size_t capacity,
                       std::vector<std::uint8_t>& out) {
    std::size_t used = 0, i = 0;
    std::uint8_t group[6];
    while (i < in.size()) {
        std::size_t run = 1;
        if (p.rept)
            while (i + run < in.size() && run < kMaxRepeat && in[i + run] == in[i])
                ++run;
        std::size_t n = 0;
        if (run >= kMinRun) {
            group[n++] = *p.rept;
            group[n++] = tochar(static_cast<int>(run));
        } else {
            run = 1;
        }
        n += encodeByte(in[i], p, group + n);
        if (used + n > capacity) break;
        out.insert(out.end(), group, group + n);
        used += n;
        i += run;
    }
    return i;
}

bool decodeData(std::span<const std::uint8_t> in, const Prefixes& p,
                std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t count = 1;
        if (p.rept && in[i] == *p.rept) {
            if (i + 1 >= in.size()) return false;
            const int n = unchar(in[i + 1]);
            if (n < 0 || n > static_cast<int>(kMaxRepeat)) return false;
            count = static_cast<std::size_t>(n);
            i += 2;
        }
        std::uint8_t high = 0;
        if (p.qbin && i < in.size() && in[i] == *p.qbin) {
            high = 0x80;
            ++i;
        }
        if (i >= in.size()) return false;
        std::uint8_t b = in[i++];
        if (b == p.qctl) {
            if (i >= in.size()) return false;
            b = unprefix(in[i++]);
        }
        out.insert(out.end(), count, static_cast<std::uint8_t>(b | high));
    }
    return true;
}

} // namespace telvora::transfer::kermit
