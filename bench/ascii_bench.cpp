// ASCII send and receive through a relay paced to 115,200 baud (11,520 bytes a second)
// between two ptys, as a share of the line rate: the send with no pacing should fill
// the line, the receive should lose nothing. Usage: ascii_bench [KiB]
#include "line_relay.h"
#include "platform/pty_pair.h"
#include "platform/termios_port.h"
#include "transfer/ascii_receiver.h"
#include "transfer/ascii_sender.h"
#include "transfer/file_list_source.h"
#include "transfer/receive_sink.h"
#include "transfer/serial_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>

using namespace telvora;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Serves as both the relay's pace and the divisor for the percentages. For example, 11,000 bytes a
// second prints as 95%.
constexpr std::uint32_t kLineRate = 11520;

// Appends numbered CRLF lines until the string holds at least `bytes`, then cuts it to exactly
// that length, so the last line may end partway through. A size of 0 leaves it empty.
std::string textOf(std::size_t bytes) {
    std::string out;
    for (int line = 0; out.size() < bytes; ++line)
        out += "line " + std::to_string(line) + " of the ASCII benchmark, plain text\r\n";
    out.resize(bytes);
    return out;
}

// Runs an engine on port until it ends, servicing the other end with `peer` meanwhile;
// a tick every 55 ms. Returns the seconds taken.
template <class Peer> double drive(transfer::Engine& e, platform::SerialPort& port, Peer peer) {
    const auto start = Clock::now();
    auto nextTick = start + std::chrono::milliseconds(55);
    std::uint8_t in[4096];
    // The loop ends when the engine finishes or after 600 s. The elapsed time is returned either
    // way, so a stalled run shows up as about 600 seconds.
    while (!e.finished() && Clock::now() - start < std::chrono::seconds(600)) {
        // The 2 ms poll timeout keeps pump, peer and the tick check running even when nothing
        // arrives from the line.
        pollfd p{port.fd(), POLLIN, 0};
        ::poll(&p, 1, 2);
        if (const std::size_t n = port.read(in); n > 0) e.feed({in, n});
        e.pump();
        peer();
        if (Clock::now() >= nextTick) {
            e.tick();
            // Advancing by a fixed step, not from now, keeps the average tick spacing. After a
            // stall, ticks fire on consecutive passes until the schedule catches up.
            nextTick += std::chrono::milliseconds(55);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t kib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const std::string text = textOf(kib * 1024);
    const fs::path dir = fs::temp_directory_path() / "ascii_bench";
    // Clearing the directory first keeps files from an earlier run out of this one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Binary mode writes the CRLF bytes exactly as they are.
    std::ofstream(dir / "SEND.TXT", std::ios::binary) << text;
    transfer::Reporter reporter;

    {
        platform::PtyPair a, b;
        // The two pty masters are joined through the relay, paced at kLineRate. The engine uses
        // a's slave and the far end reads or writes b's slave.
        test::LineRelay relay(a.master().fd(), b.master().fd(), {{}, kLineRate, {}});
        auto port = platform::TermiosPort::open(a.slavePath(), {});
        if (!port) return std::fprintf(stderr, "cannot open the pty\n"), 1;
        transfer::SerialLink link(*port.port);
        transfer::FileListSource source(dir, {"SEND.TXT"});
        transfer::AsciiSender sender(link, source, reporter, {});
        std::size_t got = 0;
        const int far = b.slaveFd();
        const auto t0 = Clock::now();
        drive(sender, *port.port, [&] {
            std::uint8_t buf[4096];
            // Drains whatever the far slave holds, stopping at the first read that returns zero or
            // less.
            for (ssize_t n; (n = ::read(far, buf, sizeof buf)) > 0;)
                got += static_cast<std::size_t>(n);
        });
        // The engine ends when the last line is written; the relay still carries it.
        const auto end = Clock::now() + std::chrono::seconds(60);
        // Waits up to 60 more seconds for bytes still inside the paced relay.
        while (got < text.size() && Clock::now() < end) {
            std::uint8_t buf[4096];
            pollfd p{far, POLLIN, 0};
            ::poll(&p, 1, 10);
            for (ssize_t n; (n = ::read(far, buf, sizeof buf)) > 0;)
                got += static_cast<std::size_t>(n);
        }
        // Until the last byte has crossed the relay.
        const double total = std::chrono::duration<double>(Clock::now() - t0).count();
        // The rate counts the time until the last byte arrived. For example, 65,536 bytes in 6 s
        // gives 10,923 bytes/s, or 94.8%.
        std::printf("ASCII send, no pacing, %zu KiB through a relay at 115,200 baud: "
                    "%.0f bytes/s end to end (%.0f%% of the line rate), %zu of %zu bytes "
                    "arrived\n",
                    kib, static_cast<double>(text.size()) / total,
                    100.0 * static_cast<double>(text.size()) / total / kLineRate, got, text.size());
    }
    {
        platform::PtyPair a, b;
        test::LineRelay relay(a.master().fd(), b.master().fd(), {{}, kLineRate, {}});
        auto port = platform::TermiosPort::open(a.slavePath(), {});
        if (!port) return std::fprintf(stderr, "cannot open the pty\n"), 1;
        transfer::SerialLink link(*port.port);
        transfer::FixedFileSink sink(dir / "RECV.TXT");
        transfer::FileInfo info;
        info.name = "RECV.TXT";
        transfer::AsciiReceiver receiver(link, sink, reporter, info, {});
        // The 0x04 byte goes on the wire after the text. The loss figure compares the file only
        // with the text's length.
        const std::string wire = text + '\x04';
        std::size_t sent = 0;
        const int far = b.slaveFd();
        const double secs = drive(receiver, *port.port, [&] {
            if (sent < wire.size()) {
                // A write may take fewer bytes than offered, so `sent` advances only by what was
                // accepted. The next pass resumes from there.
                const ssize_t n = ::write(far, wire.data() + sent, wire.size() - sent);
                if (n > 0) sent += static_cast<std::size_t>(n);
            }
        });
        // The file size after the engine finishes is compared with the text size to get the bytes
        // lost.
        const auto size = fs::file_size(dir / "RECV.TXT");
        std::printf("ASCII receive, %zu KiB at 115,200 baud: %.0f bytes/s (%.0f%% of the line "
                    "rate), %zu of %zu bytes in the file, %zu lost\n",
                    kib, static_cast<double>(text.size()) / secs,
                    100.0 * static_cast<double>(text.size()) / secs / kLineRate,
                    static_cast<std::size_t>(size), text.size(),
                    text.size() - static_cast<std::size_t>(size));
    }
    fs::remove_all(dir);
    return 0;
}
