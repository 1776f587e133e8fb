// An in-memory line for the link's tables: records what the link writes and splits it
// into packets and control bytes, so rows can say "sent DataBlock 1" or "sent NAK".
#pragma once
#include "pctopc/link.h"
#include "pctopc/packet.h"

#include <string>
#include <vector>

namespace telvora::test {

class FakeLine : public base::Link {
public:
    std::size_t write(std::span<const std::uint8_t> d) override {
        sent.insert(sent.end(), d.begin(), d.end());
        return d.size();
    }
    std::size_t room() const override { return 1 << 16; }
    std::size_t pending() const override { return 0; }
    void discardOutput() override { ++discards; }

    // What was sent since the last call, as words: "ACK", "NAK", "CAN", or
    // "T<type>/B<block>/L<length>" for a packet.
    std::vector<std::string> takeWords() {
        std::vector<std::string> w;
        pctopc::PacketReader r;
        for (const std::uint8_t b : sent) {
            if (!r.inProgress()) {
                if (b == pctopc::kAck) {
                    w.push_back("ACK");
                    continue;
                }
                if (b == pctopc::kNak) {
                    w.push_back("NAK");
                    continue;
                }
                if (b == pctopc::kCan) {
                    w.push_back("CAN");
                    continue;
                }
            }
            const auto ev = r.take(b);
            if (ev == pctopc::PacketReader::Event::Complete) {
                const auto& p = r.packet();
                packets.push_back(p);
                w.push_back("T" + std::to_string(p.type) + "/B" + std::to_string(p.block) + "/L" +
                            std::to_string(p.data.size()));
            } else if (ev == pctopc::PacketReader::Event::Bad) {
                w.push_back("?");
            }
        }
        sent.clear();
        return w;
    }

    std::vector<std::uint8_t> sent;
    std::vector<pctopc::Packet> packets; // every packet seen by takeWords
    int discards = 0;
};

} // namespace telvora::test
