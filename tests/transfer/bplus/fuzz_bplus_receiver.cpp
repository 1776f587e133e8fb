// libFuzzer target: arbitrary bytes from the "host" into the engine, in pieces of varying
// size with ticks between them, on a link negotiated or not; the engine must stay within
// its bounds and end cleanly.
#include "transfer/bplus/bplus_engine.h"

#include "memory_files.h"
#include "transfer/zmodem/doubles.h"

using namespace telvora::transfer;
using namespace telvora::transfer::bplus;
using namespace telvora::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    MemoryLink link;
    MemorySink sink;
    MemoryHostFiles files;
    files.uploads["UP"] = randomData(3000, 1);
    files.existing["OLD"] = randomData(100, 2);
    RecordingReporter reporter;
    LinkState state;
    if (data[0] & 1) state.negotiate(Params{}, Params{});
    BplusEngine engine(link, sink, files, reporter, state, Options{data[0] >> 4});
    std::size_t step = (data[1] & 15) + 1;
    data += 2;
    size -= 2;
    for (int rounds = 0; size > 0 && rounds < 100000; ++rounds) {
        const std::size_t n = std::min(size, step);
        const std::size_t took = engine.feed({data, n});
        data += took;
        size -= took;
        engine.pump();
        if (took == 0 && engine.finished()) break;
        if (rounds % 3 == 0) engine.tick();
        step = step * 5 % 23 + 1;
        link.take();
    }
    for (int t = 0; t < 2000 && !engine.finished(); ++t) {
        engine.tick();
        engine.pump();
    }
    return 0;
}
