// Transport parameters and their negotiation.
#include "transfer/bplus/params.h"

#include <algorithm>

namespace telvora::transfer::bplus {

// Index 0 gives 1 unit (128 bytes), indexes 1..2 give 4 (512 bytes), and every higher index gives
// 8 (1024 bytes).
std::uint8_t blockUnitsForBaud(int baudIndex) {
    if (baudIndex <= 0) return 1;
    if (baudIndex <= 2) return 4;
    return 8;
}

std::vector<std::uint8_t> encodeParams(const Params& p) {
    std::vector<std::uint8_t> b(18);
    b[0] = '+';
    b[1] = p.ws;
    b[2] = p.wr;
    b[3] = p.bs;
    b[4] = p.cm;
    // Bytes 5 and 6 are fixed at 1 and 0, whatever p holds.
    b[5] = 1;
    b[6] = 0;
    // The quote set fills bytes 7..14.
    std::copy(p.qs.begin(), p.qs.end(), b.begin() + 7);
    b[15] = p.dr;
    b[16] = p.ur;
    b[17] = p.di;
    return b;
}

Params decodeParams(std::span<const std::uint8_t> body) {
    auto at = [&](std::size_t i) -> std::uint8_t { return i < body.size() ? body[i] : 0; };
    Params p;
    p.ws = at(1);
    p.wr = at(2);
    p.bs = at(3);
    p.cm = at(4);
    // The quote set counts only when the body reaches index 14; a shorter body leaves qs all zero.
    p.hasQuoteSet = body.size() >= 15;
    p.qs = {};
    if (p.hasQuoteSet)
        for (std::size_t i = 0; i < 8; ++i)
            p.qs[i] = at(7 + i);
    p.dr = at(15);
    p.ur = at(16);
    p.di = at(17);
    return p;
}

void LinkState::negotiate(const Params& ours, const Params& host) {
    windowSend = host.ws != 0;
    window = host.wr != 0 ? 2 : 1;
    // A host block size of 0 counts as 4. With ours 8 and the host's 0, min gives 4, the clamp
    // keeps 4, and the block is 512 bytes.
    const std::uint8_t hostBs = host.bs == 0 ? 4 : host.bs;
    bs = std::min<std::uint8_t>(ours.bs, hostBs);
    bs = std::clamp<std::uint8_t>(bs, 1, kMaxBlock / 128);
    blockSize = std::size_t{bs} * 128;
    check = host.cm == 1 ? Check::Crc : Check::Checksum;
    // The host's resume value is capped at 2.
    downloadResume = std::min<std::uint8_t>(host.dr, 2);
    downloadInfo = host.di != 0;
    // The table starts empty, so the default set stays only if ours.qs includes it; the host's set
    // is added on top of ours.
    quotes = QuoteTable();
    quotes.clear();
    quotes.add(ours.qs);
    if (host.hasQuoteSet) quotes.add(host.qs);
    negotiated = true;
}

} // namespace telvora::transfer::bplus
