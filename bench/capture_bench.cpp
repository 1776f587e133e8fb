// Capture with every filter on, and the ASCII receive conversion, over 50 MB of mixed
// ANSI text: prints MB/s for each (the receive path at 115,200 bit/s needs 0.0115 MB/s).
#include "capture/capture_file.h"
#include "transfer/ascii_receiver.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace telvora;

namespace {

// The pieces are appended in turn until the size is reached. The last one can overshoot, which is
// why 64 extra bytes are reserved.
std::string mixedAnsi(std::size_t size) {
    const std::string pieces[] = {"\x1b[1;31m", "Hello, world ",    "\x1b[0m",
                                  "\r\n",       "\x1b[2J\x1b[H",    "text \xc1\xe9 more text ",
                                  "\x07",       "\x1b]0;title\x07", "column  1  2  3\t4\r\n"};
    std::string s;
    s.reserve(size + 64);
    for (std::size_t i = 0; s.size() < size; ++i)
        s += pieces[i % std::size(pieces)];
    return s;
}

// Times one call of run and divides bytes by 1e6 and by the seconds. For example, 50,000,000 bytes
// in 2.5 s gives 20 MB/s.
template <class F> double mbPerSecond(std::size_t bytes, F&& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    return static_cast<double>(bytes) / 1e6 / dt.count();
}

} // namespace

int main() {
    const std::string data = mixedAnsi(50 * 1000 * 1000);
    const std::size_t chunk = 4096; // as the receive path hands it on
    const auto path = std::filesystem::temp_directory_path() / "telvora-capture-bench.cap";

    capture::CaptureFlags all{};
    // fill sets every flag to 1 before the one exception below.
    all.fill(1);
    all[10] = 0; // keep LF so the file has lines
    capture::CaptureFile cap(all, nullptr);
    // The benchmark exits with 1 when the capture file cannot be opened.
    if (!cap.open(path.string(), false)) return 1;
    const double captureRate = mbPerSecond(data.size(), [&] {
        for (std::size_t at = 0; at < data.size(); at += chunk) {
            // The last chunk is cut to what remains, so it can be shorter than 4096.
            const std::size_t n = std::min(chunk, data.size() - at);
            cap.observe({reinterpret_cast<const std::uint8_t*>(data.data()) + at, n});
            // tick runs every 16 chunks, once per 64 KiB fed.
            if ((at / chunk) % 16 == 0) cap.tick();
        }
        // Closing inside the timed call includes the final write-out in the capture rate.
        cap.close();
    });
    std::printf("capture, every filter on: %.1f MB/s (%.1f MB file)\n", captureRate,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    std::filesystem::remove(path);

    transfer::AsciiReceiveOptions o;
    o.forceCrOnLf = true;
    o.forceWrap = true;
    o.wrapColumn = 80;
    transfer::AsciiReceiveConverter conv(o);
    std::string out;
    std::size_t produced = 0;
    const double receiveRate = mbPerSecond(data.size(), [&] {
        for (std::size_t at = 0; at < data.size(); at += chunk) {
            // Clearing out for each chunk makes produced the sum of each chunk's output, and keeps
            // memory at one chunk's worth.
            out.clear();
            const std::size_t n = std::min(chunk, data.size() - at);
            conv.convert({reinterpret_cast<const std::uint8_t*>(data.data()) + at, n}, out);
            produced += out.size();
        }
    });
    std::printf("ASCII receive conversion: %.1f MB/s (%zu bytes out)\n", receiveRate, produced);
    return 0;
}
