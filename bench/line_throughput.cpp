// Prints how fast bytes cross the lines of the platform layer: a pty pair through
// TermiosPort (the path transfers take against lrzsz and kermit) and the in-memory line.
// Usage: bench_line_throughput [MiB]
#include "platform/memory_line.h"
#include "platform/pty_pair.h"
#include "platform/termios_port.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <vector>

using namespace telvora::platform;

namespace {

// Moves `total` bytes from `from` to `to`, both non-blocking, in chunks of `chunk`.
double pump(SerialPort& from, SerialPort& to, std::size_t total, std::size_t chunk) {
    std::vector<std::uint8_t> out(chunk, 0x5A), in(65536);
    std::size_t sent = 0, received = 0;
    auto start = std::chrono::steady_clock::now();
    while (received < total) {
        if (sent < total) {
            std::size_t n = std::min(chunk, total - sent);
            sent += from.write(std::span(out.data(), n));
        }
        std::size_t got = to.read(in);
        received += got;
        if (got == 0 && to.fd() >= 0) {
            pollfd p{to.fd(), POLLIN, 0};
            poll(&p, 1, 1);
        }
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return static_cast<double>(total) / (1024.0 * 1024.0) / took.count();
}

} // namespace

int main(int argc, char** argv) {
    std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
    std::size_t total = mib << 20;
    for (std::size_t chunk : {1024u, 16384u}) {
        PtyPair pair;
        if (!pair.ok()) {
            std::fprintf(stderr, "%s\n", pair.error().c_str());
            return 1;
        }
        OpenResult slave = TermiosPort::open(pair.slavePath(), {.baud = 115200});
        if (!slave) {
            std::fprintf(stderr, "%s\n", slave.error.reason.c_str());
            return 1;
        }
        std::printf("pty master->slave, %5zu-byte writes: %8.1f MiB/s\n", chunk,
                    pump(pair.master(), *slave.port, total, chunk));
        std::printf("pty slave->master, %5zu-byte writes: %8.1f MiB/s\n", chunk,
                    pump(*slave.port, pair.master(), total, chunk));
        auto line = MemoryLine::create(64 * 1024);
        auto a = line->end(MemoryLine::A);
        auto b = line->end(MemoryLine::B);
        std::printf("memory line,       %5zu-byte writes: %8.1f MiB/s\n", chunk,
                    pump(*a, *b, total, chunk));
    }
    return 0;
}
