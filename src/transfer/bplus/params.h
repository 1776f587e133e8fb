// Transport parameters: the body of a '+' packet, what this side offers, and what both
// sides settle on. The negotiated values and the sequence digits live in LinkState,
// which outlasts each engine: the terminal runs between the '+' exchange and the next
// command, and only an ENQ starts the link afresh.
#pragma once
#include "transfer/bplus/packet.h"

#include <cstdint>
#include <span>
#include <vector>

namespace telvora::transfer::bplus {

struct Params {
    std::uint8_t ws = 1; // window send
    std::uint8_t wr = 1; // window receive: the sender may keep two packets outstanding
    std::uint8_t bs = 8; // block size in 128-byte units
    std::uint8_t cm = 1; // check method: 1 = CRC
    std::uint8_t dr = 2; // download resume: 2 = allowed
    std::uint8_t ur = 0; // upload resume
    std::uint8_t di = 1; // download information (T/I) wanted
    QuoteSet qs = kDefaultQuoteSet;
    bool hasQuoteSet = true; // a host's body may end before the quote set
};

// This side's block size for the session's baud index: 300 baud 1, 600 and 1200 baud 4,
// 2400 baud and above 8.
std::uint8_t blockUnitsForBaud(int baudIndex);

// Our '+' body: '+' and 17 bytes.
std::vector<std::uint8_t> encodeParams(const Params& p);
// The host's '+' body; missing fields read as 0.
Params decodeParams(std::span<const std::uint8_t> body);

struct LinkState {
    // Negotiated (defaults until a '+' exchange completes).
    bool windowSend = false;
    int window = 1;
    std::uint8_t bs = 4;
    std::size_t blockSize = 512;
    Check check = Check::Checksum;
    std::uint8_t downloadResume = 0;
    bool downloadInfo = false;
    bool negotiated = false;
    QuoteTable quotes;
    // The digit of the last packet either side sent or accepted ('0'..'9'); the next
    // packet in either direction carries the one after it.
    std::uint8_t digit = '0';
    // The digit of the last packet accepted from the host (acknowledged again on repeat).
    std::uint8_t lastAccepted = '0';

    // ENQ: everything back to the defaults, sequence at 0.
    void reset() { *this = LinkState{}; }
    std::uint8_t nextDigit() const {
        return static_cast<std::uint8_t>('0' + (digit - '0' + 1) % 10);
    }
    // Applies the host's parameters to ours once our '+' has been acknowledged.
    void negotiate(const Params& ours, const Params& host);
};

} // namespace telvora::transfer::bplus
