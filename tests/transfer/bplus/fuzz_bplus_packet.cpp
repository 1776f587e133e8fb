// libFuzzer target: arbitrary bytes through the packet reader under both checks; every
// packet it accepts must encode back to bytes that read as the same packet.
#include "transfer/bplus/file_information.h"
#include "transfer/bplus/packet.h"
#include "transfer/bplus/params.h"

#include <cstdlib>
#include <vector>

using namespace telvora::transfer::bplus;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Check check = (data[0] & 1) ? Check::Crc : Check::Checksum;
    Reader r;
    r.setCheck(check);
    if (data[0] & 2) r.startInPacket();
    QuoteTable quotes;
    for (std::size_t i = 1; i < size; ++i) {
        if (r.see(data[i]) != Reader::Event::Packet) continue;
        const std::vector<std::uint8_t> body(r.body().begin(), r.body().end());
        const std::uint8_t digit = r.digit();
        decodeParams(body);
        parseFileInformation(body);
        std::vector<std::uint8_t> wire;
        encodePacket(wire, digit, body, check, quotes);
        Reader back;
        back.setCheck(check);
        Reader::Event last = Reader::Event::None;
        for (std::uint8_t b : wire)
            last = back.see(b);
        // A digit that is itself DLE or a control byte may not come back as sent.
        if (digit >= 0x20 &&
            (last != Reader::Event::Packet ||
             !std::equal(body.begin(), body.end(), back.body().begin(), back.body().end())))
            std::abort();
    }
    return 0;
}
