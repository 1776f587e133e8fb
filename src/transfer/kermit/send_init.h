// The Send-Init exchange (the Kermit protocol book, "Initial connection"): the data of the
// 'S' packet and of the 'Y' that answers it, and what the two sides agree from them.
#pragma once
#include "transfer/kermit/data_codec.h"
#include "transfer/kermit/packet.h"

#include <cstdint>
#include <span>
#include <vector>

namespace telvora::transfer::kermit {

// CAPAS bits (the first capability character): attribute packets, sliding windows, long
// packets; the lowest bit says another capability character follows.
inline constexpr int kCapasAttributes = 8;
inline constexpr int kCapasWindows = 4;
inline constexpr int kCapasLong = 2;
inline constexpr int kCapasMore = 1;
// The largest window: half the sequence numbers less one, so that a packet resent from
// the old window is never taken for one of the new.
inline constexpr int kMaxWindow = 31;

struct SendInit {
    int maxl = 80;           // longest packet the side takes (LEN), 10..94
    int time = 3;            // seconds the side wants us to wait for it; 0 = no preference
    int npad = 0;            // pad characters it wants before each packet
    std::uint8_t padc = 0;   // and which
    std::uint8_t eol = kCR;  // after each packet
    std::uint8_t qctl = '#'; // the control prefix it sends with
    std::uint8_t qbin = 'N'; // eighth-bit prefix: a character, 'Y' (agrees) or 'N' (none)
    std::uint8_t chkt = '1'; // block check type '1', '2' or '3'
    std::uint8_t rept = ' '; // repeat prefix, ' ' for none
    int capas = 0;           // capability bits (of the first capability character)
    int window = 1;          // WINDO: the window size, with sliding windows
    int maxLong = 500;       // MAXLX1 * 95 + MAXLX2: the longest packet, with long packets
};

// This program's own Send-Init: MAXL 94, the given TIME, no padding, CR, '#', QBIN 'Y' on
// an 8-bit line and '&' on a 7-bit one, check type 1, '~' repeats, attribute packets.
// Offering the extensions adds long packets of up to 9,024, a window of 31 and the 16-bit
// CRC.
SendInit ourSendInit(int timeSeconds, bool sevenBitLine, bool extensions = false);
// The receiver's answer to theirs: the extensions only as far as the sender offered them
// (the check type it asked for, when it offered any); without any, the basic form.
SendInit answerSendInit(int timeSeconds, bool sevenBitLine, const SendInit& theirs);

// The ten basic fields; WINDO, MAXLX1 and MAXLX2 follow when the capabilities name long
// packets or windows.
std::vector<std::uint8_t> encodeSendInit(const SendInit& s);
// Fields that are missing (short data) or NUL keep their defaults; values are bounded.
// Further capability characters (the peer's own extensions) are skipped.
SendInit parseSendInit(std::span<const std::uint8_t> data);

// The prefixes each direction uses once both Send-Inits are known. An eighth-bit prefix
// is used when one side named a prefix character and the other named the same or 'Y'; a
// repeat prefix when both named the same one. Each side sends with its own QCTL. Long
// packets and windows when both offered them (the smaller window); a check type both named,
// else type 1.
struct Agreed {
    Prefixes toPeer;         // what we send with
    Prefixes fromPeer;       // what we decode with
    Framing framing;         // what we put around our packets
    int peerMaxl = 80;       // the longest short packet the peer takes (LEN)
    int peerMaxLong = 0;     // with long packets: the longest it takes (LENX), else 0
    bool attributes = false; // the peer takes attribute packets
    bool longPackets = false;
    int window = 1; // more than 1: sliding windows
};
Agreed agree(const SendInit& ours, const SendInit& theirs);

} // namespace telvora::transfer::kermit
