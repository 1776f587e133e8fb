// The pty driver for interop tests and the benchmark.
#include "peer_run.h"

#include "line_relay.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <unistd.h>

namespace telvora::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// ZMODEM_TRACE=file writes both directions to a file, for looking at a failed run.
void trace(const char* dir, const std::uint8_t* p, std::size_t n) {
    // Static, so the file is opened once, on the first call; with ZMODEM_TRACE unset f stays null
    // and every call returns at once.
    static FILE* f =
        std::getenv("ZMODEM_TRACE") ? std::fopen(std::getenv("ZMODEM_TRACE"), "w") : nullptr;
    if (!f || n == 0) return;
    // Times are measured from the first chunk that is actually traced.
    static const auto t0 = std::chrono::steady_clock::now();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(f, "%s %zu: %.3f ", dir, n, t);
    for (std::size_t i = 0; i < n; ++i)
        std::fprintf(f, p[i] >= 0x20 && p[i] < 0x7f ? "%c" : "\\x%02x", p[i]);
    std::fprintf(f, "\n");
    std::fflush(f);
}
} // namespace

std::size_t PtyLink::write(std::span<const std::uint8_t> data) {
    std::size_t n;
    // The hook works on a copy, so the caller's buffer is never changed. Offsets start at written,
    // so they continue across calls; bytes left unwritten by a short write are damaged again at
    // the same offsets when they are rewritten.
    if (damage) {
        std::vector<std::uint8_t> copy(data.begin(), data.end());
        for (std::size_t i = 0; i < copy.size(); ++i)
            damage(written + i, copy[i]);
        n = port_.write(copy);
    } else {
        n = port_.write(data);
    }
    // The trace records the bytes as the engine gave them, before any damage.
    trace(">>", data.data(), n);
    written += n;
    // A short write sets blocked, and runAgainstPeer then polls for POLLOUT before clearing it.
    blocked = n < data.size();
    return n;
}

namespace {

// Feeds what is pending, pumping between partial takes; drops what a finished engine
// leaves (it would belong to the terminal).
void deliver(transfer::Engine& e, std::vector<std::uint8_t>& pending) {
    std::size_t at = 0;
    // feed can take nothing while the engine still has output to send, so pump runs between
    // attempts; the loop stops after 64 rounds or when neither feed nor pump makes progress, and
    // what is left waits for the next call.
    for (int round = 0; round < 64 && at < pending.size() && !e.finished(); ++round) {
        const std::size_t n = e.feed({pending.data() + at, pending.size() - at});
        at += n;
        if (n == 0 && e.pump() == base::Step::Idle) break;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    if (e.finished()) pending.clear();
}

// RAII chdir for starting a peer in its directory.
struct InDir {
    // The old directory is captured before the constructor changes it, so the destructor can
    // restore it.
    fs::path old = fs::current_path();
    explicit InDir(const std::string& d) {
        if (!d.empty()) fs::current_path(d);
    }
    ~InDir() { fs::current_path(old); }
};

} // namespace

PeerResult runAgainstPeer(const PeerRun& run,
                          const std::function<transfer::Engine&(base::Link&)>& make,
                          std::function<void(PtyLink&)> setupLink) {
    PeerResult res;
    platform::PtyPair pty;
    if (!pty.ok()) return res;
    // The working directory changes only while the peer starts, so the peer inherits run.dir and
    // this process goes back to its own.
    platform::StartResult started = [&] {
        InDir in(run.dir);
        return pty.startPeer(run.argv);
    }();
    if (!started.ok()) return res;
    res.started = true;
    platform::ChildProcess& peer = started.child;
    platform::PtyPair ours;
    std::unique_ptr<LineRelay> relay;
    // With pacing, the relay copies between the peer's pty master and the slave of a second pair,
    // and our engine talks to that pair's master.
    if (run.bytesPerSecond != 0) {
        if (!ours.ok()) return res;
        relay = std::make_unique<LineRelay>(pty.master().fd(), ours.slaveFd(),
                                            LineRelay::Options{{}, run.bytesPerSecond, {}});
    }
    platform::SerialPort& port = relay ? ours.master() : pty.master();
    PtyLink link(port);
    if (setupLink) setupLink(link);
    transfer::Engine& engine = make(link);

    const auto begin = Clock::now();
    auto nextTick = begin + std::chrono::milliseconds(55);
    std::vector<std::uint8_t> pending, buf(1 << 16);
    std::uint64_t inOffset = 0;
    while (Clock::now() - begin < run.limit) {
        // One bounded pump, then the line's input: what the other side says is read
        // between every stretch of output.
        const bool busy = engine.pump() == base::Step::Busy;
        if (engine.finished()) break;
        pollfd p{port.fd(), static_cast<short>(POLLIN | (link.blocked ? POLLOUT : 0)), 0};
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        ::poll(&p, 1, busy ? 0 : static_cast<int>(std::max<long>(0, wait.count())));
        if (p.revents & POLLOUT) link.blocked = false;
        // At most four 64 KiB reads per round, so a flood of input cannot keep pump from running.
        for (int reads = 0; reads < 4; ++reads) {
            const std::size_t n = port.read(buf);
            if (n == 0) break;
            ++res.reads;
            res.lastInputAt = std::chrono::duration<double>(Clock::now() - begin).count();
            // damageIn runs before trace, so the "<<" trace shows the damaged bytes, unlike the
            // ">>" side.
            if (run.damageIn)
                for (std::size_t i = 0; i < n; ++i)
                    run.damageIn(inOffset + i, buf[i]);
            trace("<<", buf.data(), n);
            inOffset += n;
            pending.insert(pending.end(), buf.begin(),
                           buf.begin() + static_cast<std::ptrdiff_t>(n));
            deliver(engine, pending);
        }
        if (Clock::now() >= nextTick) {
            // nextTick advances by a fixed 55 ms rather than from now, so ticks do not drift and
            // late rounds catch up with back-to-back ticks.
            nextTick += std::chrono::milliseconds(55);
            engine.tick();
        }
        // watch receives the slave fd, which is the peer's side of the line, so a hook can write
        // there as if it were the peer.
        if (run.watch) run.watch(inOffset, peer, pty.slaveFd());
    }
    // Let the last bytes (our "OO", a cancel) reach the peer.
    for (int i = 0; i < 100 && !engine.finished(); ++i)
        engine.pump();
    res.engineFinished = engine.finished();
    res.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    res.bytesIn = inOffset;
    // Waits up to 10 s for the peer to exit before reading its exit code.
    peer.waitFor(std::chrono::seconds(10));
    res.peerExit = peer.exitCode();
    return res;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string freshDir(const std::string& name) {
    const fs::path d = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "zmodem" / name;
    // Whatever a previous run left is removed first, so each test starts with an empty directory.
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

} // namespace telvora::test
