// A transfer session on our end of the line and a peer program (lrzsz) on the other,
// driven the way the program drives it: received bytes handed to take() (what it leaves
// is offered again), pump() when the line has room, tick() every 55 ms of real time. Between the
// two ends a relay stands for the line (two pty pairs joined by LineRelay): it adds latency, and
// may corrupt or drop bytes.
#pragma once
#include "line_relay.h"
#include "platform/pty_pair.h"
#include "support/fake_host.h"
#include "transfer/transfer_session.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace telvora::test {

// True once process pid sits in a read (or select/poll) system call: a peer that has
// started and waits for the line. Gives up after limit (a generous bound: a loaded
// machine may take seconds to start a program).
inline bool waitUntilReading(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(30)) {
#if defined(__x86_64__)
    constexpr long kRead = 0;
    const std::set<long> kWaits{7 /*poll*/, 23 /*select*/, 270 /*pselect6*/, 271 /*ppoll*/};
#elif defined(__aarch64__)
    constexpr long kRead = 63;
    const std::set<long> kWaits{72 /*pselect6*/, 73 /*ppoll*/};
#else
#error "the system call numbers of this machine are missing here"
#endif
    const auto end = std::chrono::steady_clock::now() + limit;
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    while (std::chrono::steady_clock::now() < end) {
        // "number fd ...": a read counts only on the line (stdin), not on a library file
        // the loader is reading.
        std::ifstream in(path);
        long number = -1;
        std::string fd;
        if (in >> number >> fd && ((number == kRead && fd == "0x0") || kWaits.count(number)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // polling, not a guess
    }
    return false;
}

class PeerRig {
public:
    // A line with 5 ms of latency each way (a modem link has more). lrzsz empties its
    // input right after it writes each reply; on a loaded machine that can take it a few
    // milliseconds, and a block that arrives sooner is thrown away and costs lrzsz's
    // 5-second time-out.
    static LineRelay::Options defaultLine() {
        LineRelay::Options o;
        o.latency = std::chrono::microseconds(5000);
        return o;
    }

    explicit PeerRig(LineRelay::Options line = defaultLine())
        : relay(ours.slaveFd(), far.master().fd(), std::move(line)) {}

    FakeHost host;
    platform::PtyPair ours; // our session on its master
    platform::PtyPair far;  // the peer on its slave
    LineRelay relay;
    transfer::TransferSession session{ours.master(), host};
    platform::ChildProcess peer;

    // What the program's receive service does for its claimant.
    void service() {
        if (inPos == inLen) {
            inPos = 0;
            inLen = ours.master().read(in);
        }
        if (inPos < inLen) inPos += session.take({in.data() + inPos, inLen - inPos});
        session.pump();
    }
    std::array<std::uint8_t, 16 * 1024> in{};
    std::size_t inPos = 0, inLen = 0;

    // Starts argv in directory dir (through env -C, so no shell is involved).
    bool startPeer(const std::filesystem::path& dir, std::vector<std::string> argv) {
        std::vector<std::string> full = {"env", "-C", dir.string()};
        full.insert(full.end(), argv.begin(), argv.end());
        auto r = far.startPeer(full);
        if (!r.ok()) return false;
        peer = std::move(r.child);
        return true;
    }

    // Waits until a sending peer has started and is reading the line, so that it cannot
    // empty its input after our first request has arrived.
    bool settle() { return waitUntilReading(peer.pid()); }

    // Runs until the session has finished and the peer has ended, or limit passes.
    // Returns the peer's exit code (-1 when it had to be stopped).
    int run(std::chrono::seconds limit = std::chrono::seconds(120)) {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + limit;
        auto nextTick = clock::now() + tickLength;
        std::chrono::steady_clock::time_point finishedAt{};
        while (clock::now() < end) {
            const bool running = session.running();
            if (!running && finishedAt == clock::time_point{}) finishedAt = clock::now();
            if (!running && !peer.running()) break;
            if (!running && clock::now() - finishedAt > std::chrono::seconds(3)) break;
            pollfd p{ours.master().fd(), POLLIN, 0};
            if (session.wantsWrite()) p.events |= POLLOUT;
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - clock::now());
            ::poll(&p, 1, static_cast<int>(std::max<long long>(0, wait.count())));
            service();
            if (onStep) onStep(*this);
            if (clock::now() >= nextTick) {
                session.tick();
                nextTick += tickLength;
                ++ticks;
                if (onTick) onTick(*this);
            }
        }
        if (peer.running()) peer.hangUp();
        peer.waitFor(std::chrono::seconds(2));
        return peer.exitCode();
    }

    std::chrono::milliseconds tickLength{55};
    long ticks = 0;
    std::function<void(PeerRig&)> onTick;
    // After every pass over the line: what a transfer counts can change between ticks,
    // and a fast one ends within a few.
    std::function<void(PeerRig&)> onStep;
};

} // namespace telvora::test
