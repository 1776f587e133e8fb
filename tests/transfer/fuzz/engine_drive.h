// What the receiver fuzz targets share: the first two input bytes choose the engine's
// options and how often time passes; the rest is what arrives on the line, fed in pieces
// of varying size with the engine's output pumped away after each, then time runs out.
// The checks: nothing more is written to files than arrived; a finished engine takes
// nothing more.
#pragma once
#include "transfer/engine_io.h"

#include "zmodem/doubles.h"

#include <cstdlib>
#include <span>

namespace telvora::test {

inline std::uint64_t bytesWritten(const MemorySink& sink) {
    std::uint64_t n = 0;
    for (const auto& f : sink.files)
        n += f.second.data.size();
    return n;
}

// input: the line's bytes (after the two option bytes); tickByte: bits 0-2 = pieces
// between ticks (0: none while data flows), bits 3-7 = seconds of silence at the end.
inline void driveReceiver(transfer::Engine& e, MemoryLink& link, const MemorySink& sink,
                          std::uint8_t tickByte, std::span<const std::uint8_t> input) {
    const std::size_t arrived = input.size();
    const int tickEvery = tickByte & 7;
    std::size_t step = 1;
    int pieces = 0;
    for (int guard = 0; !input.empty() && !e.finished() && guard < 100000; ++guard) {
        const std::size_t n = e.feed(input.subspan(0, std::min(input.size(), step)));
        input = input.subspan(n);
        e.pump();
        link.take();
        if (n == 0 || (tickEvery != 0 && ++pieces % tickEvery == 0)) e.tick();
        step = step * 3 % 61 + 1;
    }
    const int silence = (tickByte >> 3) * transfer::kTicksPerSecond;
    for (int t = 0; t < silence && !e.finished(); ++t) {
        e.tick();
        e.pump();
        link.take();
    }
    if (e.finished() && e.feed(input) != 0) std::abort();
    if (bytesWritten(sink) > arrived) std::abort(); // framing only ever removes bytes
    if (e.progress().errorCount > 100000) std::abort();
}

} // namespace telvora::test
