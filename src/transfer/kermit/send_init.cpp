// Send-Init data and parameter negotiation.
#include "transfer/kermit/send_init.h"

#include <algorithm>

namespace telvora::transfer::kermit {

namespace {

// Characters that may serve as a prefix: printable, neither a letter nor a digit nor '?'
// .. '_' (which the control prefix gives to control characters).
bool isPrefixChar(std::uint8_t c) {
    return (c >= 33 && c <= 62) || (c >= 96 && c <= 126);
}

} // namespace

SendInit ourSendInit(int timeSeconds, bool sevenBitLine) {
    SendInit s;
    s.maxl = kMaxLen;
    s.time = timeSeconds;
    s.npad = 0;
    s.padc = 0;
    s.eol = kCR;
    s.qctl = '#';
    s.qbin = sevenBitLine ? '&' : 'Y';
    s.chkt = '1';
    s.rept = '~';
    s.capas = kCapasAttributes;
    return s;
}

std::vector<std::uint8_t> encodeSendInit(const SendInit& s) {
    return {tochar(s.maxl), tochar(s.time), tochar(s.npad), ctl(s.padc), tochar(s.eol),
            s.qctl,         s.qbin,         s.chkt,         s.rept,      tochar(s.capas)};
}

SendInit parseSendInit(std::span<const std::uint8_t> data) {
    SendInit s;
    auto field = [&](std::size_t k) -> int { return k < data.size() ? data[k] : 0; };
    auto number = [&](std::size_t k, int lo, int hi, int fallback) {
        const int c = field(k);
        return c == 0 ? fallback : std::clamp(unchar(static_cast<std::uint8_t>(c)), lo, hi);
    };
    s.maxl = number(0, 10, kMaxLen, s.maxl);
    s.time = number(1, 0, 94, s.time);
    s.npad = number(2, 0, 94, s.npad);
    if (field(3)) s.padc = ctl(static_cast<std::uint8_t>(field(3)));
    if (field(4) && unchar(data[4]) >= 0 && unchar(data[4]) < 32)
        s.eol = static_cast<std::uint8_t>(unchar(data[4]));
    if (field(5) && isPrefixChar(data[5])) s.qctl = data[5];
    if (field(6)) s.qbin = data[6];
    if (field(7)) s.chkt = data[7];
    if (field(8)) s.rept = data[8];
    s.capas = number(9, 0, 63, s.capas);
    return s;
}

Agreed agree(const SendInit& ours, const SendInit& theirs) {
    Agreed a;
    std::optional<std::uint8_t> qbin;
    if (isPrefixChar(ours.qbin) && (theirs.qbin == 'Y' || theirs.qbin == ours.qbin))
        qbin = ours.qbin;
    else if (isPrefixChar(theirs.qbin) && ours.qbin == 'Y')
        qbin = theirs.qbin;
    std::optional<std::uint8_t> rept;
    if (isPrefixChar(ours.rept) && theirs.rept == ours.rept) rept = ours.rept;
    a.toPeer = {ours.qctl, qbin, rept};
    a.fromPeer = {theirs.qctl, qbin, rept};
    a.framing = {theirs.npad, theirs.padc, theirs.eol};
    a.peerMaxl = theirs.maxl;
    a.attributes = (theirs.capas & kCapasAttributes) != 0;
    return a;
}

} // namespace telvora::transfer::kermit
