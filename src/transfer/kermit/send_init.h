// The Send-Init exchange (the Kermit protocol book, "Initial connection"): the data of the
// 'S' packet and of the 'Y' that answers it, and what the two sides agree from them.
#pragma once
#include "transfer/kermit/data_codec.h"
#include "transfer/kermit/packet.h"

#include <cstdint>
#include <span>
#include <vector>

namespace telvora::transfer::kermit {

// CAPAS bit: the side accepts attribute packets.
inline constexpr int kCapasAttributes = 8;

struct SendInit {
    int maxl = 80;           // longest packet the side takes (LEN), 10..94
    int time = 3;            // seconds the side wants us to wait for it; 0 = no preference
    int npad = 0;            // pad characters it wants before each packet
    std::uint8_t padc = 0;   // and which
    std::uint8_t eol = kCR;  // after each packet
    std::uint8_t qctl = '#'; // the control prefix it sends with
    std::uint8_t qbin = 'N'; // eighth-bit prefix: a character, 'Y' (agrees) or 'N' (none)
    std::uint8_t chkt = '1'; // block check type (type 1 is always used here)
    std::uint8_t rept = ' '; // repeat prefix, ' ' for none
    int capas = 0;           // capability bits
};

// This program's own Send-Init: MAXL 94, the given TIME, no padding, CR, '#', QBIN 'Y' on
// an 8-bit line and '&' on a 7-bit one, check type 1, '~' repeats, attribute packets.
SendInit ourSendInit(int timeSeconds, bool sevenBitLine);

std::vector<std::uint8_t> encodeSendInit(const SendInit& s);
// Fields that are missing (short data) or NUL keep their defaults; values are bounded.
SendInit parseSendInit(std::span<const std::uint8_t> data);

// The prefixes each direction uses once both Send-Inits are known. An eighth-bit prefix
// is used when one side named a prefix character and the other named the same or 'Y'; a
// repeat prefix when both named the same one. Each side sends with its own QCTL.
struct Agreed {
    Prefixes toPeer;   // what we send with
    Prefixes fromPeer; // what we decode with
    Framing framing;   // what we put around our packets
    int peerMaxl = 80;
    bool attributes = false; // the peer takes attribute packets
};
Agreed agree(const SendInit& ours, const SendInit& theirs);

} // namespace telvora::transfer::kermit
