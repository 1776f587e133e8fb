// libFuzzer target: arbitrary bytes through the Kermit packet reader, cut into pieces of
// varying size, and every packet's data through the data decoder, the Send-Init reader and
// the attribute reader, with each block check type. Nothing may read or write outside its
// bounds.
#include "transfer/kermit/attributes.h"
#include "transfer/kermit/data_codec.h"
#include "transfer/kermit/packet.h"
#include "transfer/kermit/send_init.h"

#include <cstdlib>

using namespace telvora::transfer::kermit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    PacketReader reader;
    reader.setStripParity(data[0] & 1);
    reader.setDetectParity(data[0] & 2);
    reader.setCheckType((data[0] >> 3) % 3 + 1);
    const Prefixes prefixes[] = {{'#', std::nullopt, std::nullopt}, {'#', '&', '~'}};
    std::span<const std::uint8_t> in(data + 1, size - 1);
    std::size_t step = 1;
    while (!in.empty()) {
        const auto piece = in.first(std::min(in.size(), step));
        std::size_t at = 0;
        while (at < piece.size()) {
            PacketReader::Result r;
            const std::size_t n = reader.feed(piece.subspan(at), r);
            if (n == 0) std::abort(); // the reader must always make progress
            at += n;
            if (r != PacketReader::Result::Packet) continue;
            const Packet& p = reader.packet();
            if (p.seq < 0 || p.seq > 63 ||
                p.data.size() > static_cast<std::size_t>(kMaxReadLongLen))
                std::abort();
            for (const Prefixes& pre : prefixes) {
                std::vector<std::uint8_t> out;
                decodeData(p.data, pre, out);
                if (out.size() > p.data.size() / 2 * kMaxRepeat + p.data.size()) std::abort();
            }
            const SendInit s = parseSendInit(p.data);
            if (s.maxl < 10 || s.maxl > kMaxLen) std::abort();
            if (s.window < 1 || s.window > kMaxWindow || s.maxLong < 10 || s.maxLong > kMaxLongLen)
                std::abort();
            const Agreed a = agree(ourSendInit(3, data[0] & 4, data[0] & 8), s);
            if (dataCapacity(a.peerMaxl, a.peerMaxLong, a.framing.checkType) >
                static_cast<std::size_t>(kMaxLongLen))
                std::abort();
            parseAttributes(p.data);
        }
        in = in.subspan(piece.size());
        step = step * 3 % 29 + 1;
    }
    return 0;
}
