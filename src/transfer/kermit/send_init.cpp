// Send-Init data and parameter negotiation.
#include "transfer/kermit/send_init.h"

#include <algorithm>

namespace telvora::transfer::kermit {

namespace {

// Characters that may serve as a prefix: printable, neither a letter nor a digit nor '?'
// .. '_' (which the control prefix gives to control characters).
bool isPrefixChar(std::uint8_t c) {
    // The two ranges are '!'..'>' and '`'..'~'. So '#', '&' and '~' pass, while 'Y', 'N' and space
    // fail. That is why a QBIN of 'Y' or a REPT of ' ' is never itself taken as a prefix in agree.
    return (c >= 33 && c <= 62) || (c >= 96 && c <= 126);
}

} // namespace

SendInit ourSendInit(int timeSeconds, bool sevenBitLine, bool extensions) {
    SendInit s;
    s.maxl = kMaxLen;
    s.time = timeSeconds;
    s.npad = 0;
    s.padc = 0;
    s.eol = kCR;
    s.qctl = '#';
    // On a 7-bit line a prefix character is named so that bit 7 can still be carried. 'Y' only
    // accepts a prefix the peer names.
    s.qbin = sevenBitLine ? '&' : 'Y';
    s.chkt = '1';
    s.rept = '~';
    s.capas = kCapasAttributes;
    if (extensions) {
        // The 16-bit CRC, a window of 31 and 9,024-byte long packets are offered only together
        // with the capability bits.
        s.capas |= kCapasLong | kCapasWindows;
        s.chkt = '3';
        s.window = kMaxWindow;
        s.maxLong = kMaxLongLen;
    }
    return s;
}

SendInit answerSendInit(int timeSeconds, bool sevenBitLine, const SendInit& theirs) {
    SendInit s = ourSendInit(timeSeconds, sevenBitLine, false);
    const int offered = theirs.capas & (kCapasLong | kCapasWindows);
    // The peer offered neither long packets nor windows, so the answer is the basic form.
    if (offered == 0) return s;
    s.capas |= offered;
    // If the peer offered long packets but not windows, the window stays 1. An offered window of
    // 40 becomes 31.
    s.window = (offered & kCapasWindows) ? std::clamp(theirs.window, 1, kMaxWindow) : 1;
    s.maxLong = kMaxLongLen;
    // The peer's check type is echoed only when it is '2' or '3'. Otherwise our '1' stays.
    if (theirs.chkt == '2' || theirs.chkt == '3') s.chkt = theirs.chkt;
    return s;
}

std::vector<std::uint8_t> encodeSendInit(const SendInit& s) {
    // PADC is sent with ctl rather than tochar. CAPAS loses its continuation bit because only one
    // capability character is written.
    std::vector<std::uint8_t> d{
        tochar(s.maxl), tochar(s.time), tochar(s.npad), ctl(s.padc), tochar(s.eol),
        s.qctl,         s.qbin,         s.chkt,         s.rept,      tochar(s.capas & ~kCapasMore)};
    if (s.capas & (kCapasLong | kCapasWindows)) {
        d.push_back(tochar(s.window));
        // 9,024 splits as 94 * 95 + 94, so both characters are '~'.
        d.push_back(tochar(s.maxLong / 95));
        d.push_back(tochar(s.maxLong % 95));
    }
    return d;
}

SendInit parseSendInit(std::span<const std::uint8_t> data) {
    SendInit s;
    auto field = [&](std::size_t k) -> int { return k < data.size() ? data[k] : 0; };
    auto number = [&](std::size_t k, int lo, int hi, int fallback) {
        const int c = field(k);
        // A missing field and a NUL field both fall back to the default. A byte below 32 unchars
        // to a negative value and is clamped up to lo.
        return c == 0 ? fallback : std::clamp(unchar(static_cast<std::uint8_t>(c)), lo, hi);
    };
    s.maxl = number(0, 10, kMaxLen, s.maxl);
    s.time = number(1, 0, 94, s.time);
    s.npad = number(2, 0, 94, s.npad);
    if (field(3)) s.padc = ctl(static_cast<std::uint8_t>(field(3)));
    // EOL is accepted only when it decodes to a control character (0..31); otherwise the default
    // CR stays.
    if (field(4) && unchar(data[4]) >= 0 && unchar(data[4]) < 32)
        s.eol = static_cast<std::uint8_t>(unchar(data[4]));
    if (field(5) && isPrefixChar(data[5])) s.qctl = data[5];
    if (field(6)) s.qbin = data[6];
    if (field(7)) s.chkt = data[7];
    if (field(8)) s.rept = data[8];
    s.capas = number(9, 0, 63, s.capas);
    // The capability characters end with the first whose lowest bit is clear.
    std::size_t k = 9;
    // k stops on the last capability character. With CAPAS '+' (11, continuation bit set) followed
    // by '"' (2), k ends at 10 and WINDO is read at 11.
    while (k < data.size() && (unchar(data[k]) & kCapasMore) && unchar(data[k]) <= 63)
        ++k;
    s.window = number(k + 1, 1, kMaxWindow, s.window);
    if (field(k + 2) && field(k + 3))
        s.maxLong = std::clamp(unchar(data[k + 2]) * 95 + unchar(data[k + 3]), 10, kMaxLongLen);
    return s;
}

Agreed agree(const SendInit& ours, const SendInit& theirs) {
    Agreed a;
    std::optional<std::uint8_t> qbin;
    // Ours '&' with theirs 'Y' gives '&'. Ours 'Y' with theirs '&' gives '&'. 'Y' with 'Y' gives
    // no eighth-bit prefix.
    if (isPrefixChar(ours.qbin) && (theirs.qbin == 'Y' || theirs.qbin == ours.qbin))
        qbin = ours.qbin;
    else if (isPrefixChar(theirs.qbin) && ours.qbin == 'Y')
        qbin = theirs.qbin;
    std::optional<std::uint8_t> rept;
    if (isPrefixChar(ours.rept) && theirs.rept == ours.rept) rept = ours.rept;
    // QBIN and REPT are shared by both directions, but each direction uses the QCTL of its sender.
    a.toPeer = {ours.qctl, qbin, rept};
    a.fromPeer = {theirs.qctl, qbin, rept};
    a.framing = {theirs.npad, theirs.padc, theirs.eol, 1};
    a.attributes = (theirs.capas & kCapasAttributes) != 0;
    a.longPackets = (ours.capas & theirs.capas & kCapasLong) != 0;
    a.peerMaxl = theirs.maxl;
    a.peerMaxLong = a.longPackets ? theirs.maxLong : 0;
    if (ours.capas & theirs.capas & kCapasWindows)
        a.window = std::clamp(std::min(ours.window, theirs.window), 1, kMaxWindow);
    // '3' with '3' gives type 3; '3' with '2' stays type 1.
    if (ours.chkt == theirs.chkt && (ours.chkt == '2' || ours.chkt == '3'))
        a.framing.checkType = ours.chkt - '0';
    return a;
}

} // namespace telvora::transfer::kermit
