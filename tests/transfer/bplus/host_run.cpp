// The terminal loop of the B+ interop tests and the benchmark.
#include "host_run.h"

#include "platform/pty_pair.h"
#include "transfer/bplus/enq_autostart.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <poll.h>

namespace telvora::test {

namespace {
using Clock = std::chrono::steady_clock;

// Adapts the serial port to the engine's base::Link. room() always reports 65536 bytes whatever
// the port holds, so an engine write is bounded only by what port.write accepts. pending() and
// discardOutput() go straight to the port's output queue.
class PortLink : public base::Link {
public:
    explicit PortLink(platform::SerialPort& port) : port_(port) {}
    std::size_t write(std::span<const std::uint8_t> data) override { return port_.write(data); }
    std::size_t room() const override { return 1 << 16; }
    std::size_t pending() const override { return port_.pendingOut(); }
    void discardOutput() override { port_.flushOut(); }

private:
    platform::SerialPort& port_;
};

// Keeps only the message ids of status lines, in arrival order, and drops the extra text. The id
// vector is held by reference, so it must outlive the reporter.
class Messages : public transfer::Reporter {
public:
    explicit Messages(std::vector<int>& ids) : ids_(ids) {}
    void statusLine(int id, std::string_view) override { ids_.push_back(id); }

private:
    std::vector<int>& ids_;
};

// Repeats short writes, advancing past what each one took. A port that keeps taking nothing makes
// it give up after 10000 tries, leaving the rest unsent.
void writeAll(platform::SerialPort& port, std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    for (int tries = 0; at < bytes.size() && tries < 10000; ++tries)
        at += port.write(bytes.subspan(at));
}
} // namespace

bool HostOutcome::saw(int message) const {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// TELVORA_BINARY_DIR is a build-time macro naming the build tree.
std::string hostProgram() {
    return std::string(TELVORA_BINARY_DIR) + "/tests/peers/bplus_host/bplus_host";
}

HostOutcome runWithHost(const HostRun& run, transfer::FileSink& sink,
                        transfer::bplus::HostFiles& files) {
    HostOutcome out;
    platform::PtyPair pty;
    // A default outcome, with started false, is returned when no pty could be opened or the host
    // failed to start.
    if (!pty.ok()) return out;
    const std::string logPath = run.dir + "/host.log";
    std::vector<std::string> argv{hostProgram(), "--log", logPath};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    platform::StartResult started = pty.startPeer(argv);
    if (!started.ok()) return out;
    out.started = true;
    platform::ChildProcess& host = started.child;

    platform::PtyPair ours;
    std::unique_ptr<LineRelay> relay;
    // The second pty is needed only for pacing or filtering. The relay sits between the host's
    // master and our slave, and we then talk on our own master.
    if (run.bytesPerSecond != 0 || run.filter) {
        if (!ours.ok()) return out;
        relay = std::make_unique<LineRelay>(pty.master().fd(), ours.slaveFd(),
                                            LineRelay::Options{{}, run.bytesPerSecond, run.filter});
    }
    platform::SerialPort& port = relay ? ours.master() : pty.master();
    port.configure(run.start);
    PortLink link(port);
    Messages reporter(out.messages);
    transfer::bplus::LinkState state;
    std::unique_ptr<transfer::bplus::BplusEngine> engine;
    Clock::time_point engineStart;

    // The callbacks run in this order: on the host's ENQ, force 8N1 and flush output; write the
    // detector's replies; and on DLE 'B', build an engine on the same LinkState.
    transfer::bplus::EnqAutoStart detector(
        state, {[&] {
                    platform::LineSettings s = port.settings();
                    s.dataBits = 8;
                    s.parity = platform::Parity::None;
                    s.stopBits = platform::StopBits::One;
                    port.configure(s);
                    port.flushOut();
                    ++out.enqs;
                },
                [&](std::span<const std::uint8_t> b) { writeAll(port, b); },
                [&] {
                    engine = std::make_unique<transfer::bplus::BplusEngine>(
                        link, sink, files, reporter, state,
                        transfer::bplus::Options{run.baudIndex});
                    engineStart = Clock::now();
                }});
    // Records the engine's result and elapsed seconds, then destroys it, so later bytes go back to
    // the detector.
    auto retire = [&] {
        out.engines.push_back({engine->result(), engine->endedQuietly(), engine->progress(),
                               std::chrono::duration<double>(Clock::now() - engineStart).count()});
        engine.reset();
    };

    // pending carries bytes read but not yet consumed from one loop pass to the next; buf is a 64
    // KiB read scratch.
    std::vector<std::uint8_t> pending, buf(1 << 16);
    const auto begin = Clock::now();
    auto nextTick = begin + std::chrono::milliseconds(55);
    bool hostGone = false;
    Clock::time_point goneAt;
    while (Clock::now() - begin < run.limit) {
        bool busy = false;
        if (engine) {
            busy = engine->pump() == base::Step::Busy;
            if (engine->finished()) retire();
        }
        pollfd p{port.fd(), POLLIN, 0};
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        ::poll(&p, 1, busy ? 0 : static_cast<int>(std::clamp<long>(wait.count(), 0, 55)));
        const std::size_t n = port.read(buf);
        pending.insert(pending.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
        std::size_t at = 0;
        // Capping this at 256 rounds bounds the work done per pass.
        for (int round = 0; round < 256 && at < pending.size(); ++round) {
            if (engine) {
                const std::size_t took = engine->feed({pending.data() + at, pending.size() - at});
                at += took;
                // When the engine takes nothing, a pump may free it. If it has finished, the rest
                // goes to the detector next round; if nothing moved, the bytes wait in pending.
                if (took == 0) {
                    const bool moved = engine->pump() != base::Step::Idle;
                    if (engine->finished())
                        retire();
                    else if (!moved)
                        break;
                }
                continue;
            }
            // The terminal: bytes pass the detector until one claims the stream.
            while (at < pending.size() && !engine) {
                const std::uint8_t b = pending[at++];
                const auto v = detector.see(b);
                // Only bytes the detector passes reach the terminal; it consumes the rest.
                if (v.action == terminal::AutoStartAction::Pass) out.terminal.push_back(b);
            }
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
        if (Clock::now() >= nextTick) {
            // Advancing from the old deadline keeps a 55 ms cadence, but a late pass still ticks
            // only once.
            nextTick += std::chrono::milliseconds(55);
            if (engine) engine->tick();
        }
        if (!hostGone && !host.running()) {
            hostGone = true;
            goneAt = Clock::now();
        }
        // Once the host has left, give the last bytes a moment to arrive.
        if (hostGone && !engine && pending.empty() &&
            Clock::now() - goneAt > std::chrono::milliseconds(300))
            break;
    }
    // An engine still running at the time limit is recorded too.
    if (engine) retire();
    host.waitFor(std::chrono::seconds(5));
    out.hostExit = host.exitCode();
    out.end = port.settings();
    std::ifstream f(logPath);
    // The log is read whole, and it is empty if the host never wrote it.
    out.log.assign(std::istreambuf_iterator<char>(f), {});
    return out;
}

} // namespace telvora::test
