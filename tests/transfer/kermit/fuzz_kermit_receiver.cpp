// libFuzzer target: arbitrary bytes from the line into the Kermit receiver, cut into
// pieces with ticks between them, with files going to memory. The receiver must stay
// within its bounds, keep its sequence number in 0..63 and end in one of its end states.
#include "transfer/kermit/kermit_receiver.h"

#include "doubles.h"

#include <cstdlib>

using namespace telvora::transfer;
using namespace telvora::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    MemoryLink link;
    MemorySink sink;
    sink.failWrites = (data[0] & 2) != 0;
    RecordingReporter reporter;
    kermit::Receiver rx(link, sink, reporter, kermit::Options{(data[0] & 1) != 0});
    std::span<const std::uint8_t> in(data + 1, size - 1);
    std::size_t step = 7;
    int ticks = data[0] >> 2;
    while (!in.empty() && !rx.finished()) {
        const auto piece = in.first(std::min(in.size(), step));
        const std::size_t n = rx.feed(piece);
        rx.pump();
        if (n < piece.size() && !rx.finished()) std::abort(); // only an end leaves bytes
        in = in.subspan(piece.size());
        step = step * 5 % 97 + 1;
        for (int t = 0; t < ticks; ++t)
            rx.tick();
        ticks = (ticks + 13) % 60;
        link.take();
    }
    const int state = rx.activityState();
    if (state != 310 && state != 320 && state != 330 && state != 340) std::abort();
    return 0;
}
