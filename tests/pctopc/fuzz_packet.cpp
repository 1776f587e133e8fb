// Line bytes into the packet reader and into a link in the middle of a command.
#include "pctopc/link.h"
#include "pctopc/packet.h"

#include <cstddef>
#include <cstdint>

namespace {
struct NullLine : telvora::base::Link {
    // Every write is taken whole, with 64 KiB of room and nothing pending, so the link never waits
    // on output.
    std::size_t write(std::span<const std::uint8_t> d) override { return d.size(); }
    std::size_t room() const override { return 1 << 16; }
    std::size_t pending() const override { return 0; }
    void discardOutput() override {}
};
struct NullSink : telvora::pctopc::BlockSink {
    // Every block is accepted, so a fuzzed get never stops on a local write failure.
    bool write(std::span<const std::uint8_t>) override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvora::pctopc;
    PacketReader r;
    for (std::size_t i = 0; i < size; ++i)
        r.take(data[i]);
    NullLine line;
    NullSink sink;
    HostaroLink link(line);
    // The link is put in the middle of a get before the fuzzed bytes arrive, so they meet a
    // transfer under way.
    link.getFile(textData("A"), sink);
    link.pump();
    link.feed({data, size});
    // At most 40 ticks, so time-outs and retries run but the run always ends.
    for (int i = 0; i < 40 && link.busy(); ++i)
        link.tick();
    // The same bytes are then fed to a directory listing.
    link.command(PacketType::ListDirectory, textData("*.*"));
    link.feed({data, size});
    link.pump();
    return 0;
}
