// Transfer throughput: the same 4 MB random file over a pty line (two pty pairs joined by
// a relay) (a) from our YModem sender to lrzsz rb, (b) from lrzsz sb to lrzsz rb, (c)
// from lrzsz sb to our YModem receiver; then the same three paced to 115,200 baud, against
// the line rate. Every lrzsz sender runs with -k, so each ratio sets 1K blocks against 1K
// blocks (sb's default is 128-byte blocks). Prints KB/s and the ratios; asserts nothing.
//
// Usage: transfer_bench [MEGABYTES] [LATENCY_US] [paced]   (paced: only the 115,200 runs)
#include "line_relay.h"
#include "peer_rig.h"
#include "temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace telvora;
using namespace telvora::transfer;
using Clock = std::chrono::steady_clock;

namespace {

std::string randomData(std::size_t n) {
    std::mt19937 rng(1);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct Figure {
    double kbps = 0;     // start to the end of the whole session
    double dataKbps = 0; // start to "Transfer Complete" (without the end-of-batch exchange)
    bool ok = false;
};

Figure ours(Direction dir, const std::string& data, test::LineRelay::Options line,
            Protocol protocol = Protocol::YModem) {
    test::TempDir src, dst;
    test::writeFile(src / "bench.bin", data);
    test::PeerRig rig(std::move(line));
    TransferRequest req;
    req.protocol = protocol;
    req.direction = dir;
    if (dir == Direction::Send) {
        rig.startPeer(dst.path(), {"rb", "-q"});
        req.transferDir = src.path();
        req.names = {"bench.bin"};
    } else {
        rig.startPeer(src.path(), {"sb", "-q", "-k", "bench.bin"});
        rig.settle();
        req.downloadDir = dst.path();
    }
    const auto t0 = Clock::now();
    auto t1 = t0;
    bool ended = false;
    auto tData = t0;
    rig.onTick = [&](test::PeerRig& r) { // the transfer's time, not the peer's exit
        if (tData == t0 && !r.host.statuses.empty() &&
            r.host.statuses.back().starts_with("Transfer Complete"))
            tData = Clock::now();
        if (!ended && !r.session.running()) {
            ended = true;
            t1 = Clock::now();
        }
    };
    if (!rig.session.start(req)) return {};
    rig.run(std::chrono::seconds(600));
    if (!ended) t1 = Clock::now();
    Figure f;
    f.ok = rig.session.resultCode() == 0 && test::readFile(dst / "bench.bin") == data;
    f.kbps = static_cast<double>(data.size()) / 1024.0 / seconds(t0, t1);
    f.dataKbps =
        tData == t0 ? f.kbps : static_cast<double>(data.size()) / 1024.0 / seconds(t0, tData);
    return f;
}

Figure lrzszBoth(const std::string& data, test::LineRelay::Options line) {
    test::TempDir src, dst;
    test::writeFile(src / "bench.bin", data);
    platform::PtyPair a, b;
    test::LineRelay relay(a.master().fd(), b.master().fd(), std::move(line));
    auto rb = b.startPeer({"env", "-C", dst.path().string(), "rb", "-q"});
    test::waitUntilReading(rb.child.pid()); // rb's first 'C' must not go before sb reads
    const auto t0 = Clock::now();
    auto sb = a.startPeer({"env", "-C", src.path().string(), "sb", "-q", "-k", "bench.bin"});
    rb.child.waitFor(std::chrono::seconds(600));
    const auto t1 = Clock::now();
    sb.child.waitFor(std::chrono::seconds(5));
    Figure f;
    f.ok = rb.child.exitCode() == 0 && test::readFile(dst / "bench.bin") == data;
    f.kbps = static_cast<double>(data.size()) / 1024.0 / seconds(t0, t1);
    return f;
}

void print(const char* what, const Figure& f) {
    std::printf("%-44s %9.1f KB/s %s\n", what, f.kbps, f.ok ? "" : "(FAILED)");
}

void printPaced(const char* what, const Figure& f) {
    print(what, f);
    std::printf("  share of the line rate: %.1f%%", f.kbps * 1024.0 / 11520.0 * 100.0);
    if (f.dataKbps > 0) std::printf(" (data phase %.1f%%)", f.dataKbps * 1024.0 / 11520.0 * 100.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
    const long latencyUs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    const std::string data = randomData(mb << 20);
    test::LineRelay::Options line;
    line.latency = std::chrono::microseconds(latencyUs);

    const bool pacedOnly = argc > 3 && std::string(argv[3]) == "paced";
    if (!pacedOnly) {
        std::printf("YModem (1K blocks), %zu MB random file, pty line, latency %ld us\n", mb,
                    latencyUs);
        const Figure a = ours(Direction::Send, data, line);
        print("(a) our sender  -> lrzsz rb", a);
        const Figure b = lrzszBoth(data, line);
        print("(b) lrzsz sb    -> lrzsz rb", b);
        const Figure c = ours(Direction::Receive, data, line);
        print("(c) lrzsz sb    -> our receiver", c);
        if (b.kbps > 0) {
            std::printf("ratio sending   (a)/(b): %.2f\n", a.kbps / b.kbps);
            std::printf("ratio receiving (c)/(b): %.2f\n", c.kbps / b.kbps);
        }
    }

    // 115,200 baud, 8N1: 11,520 bytes per second on the line.
    test::LineRelay::Options paced;
    paced.bytesPerSecond = 11520;
    paced.latency = std::chrono::microseconds(5000); // a modem link: never instant
    const std::string small = data.substr(0, 256 * 1024);
    std::printf("YModem (1K blocks) at 115,200 baud, 256 KB\n");
    const Figure p = ours(Direction::Send, small, paced);
    printPaced("(a) our sender  -> lrzsz rb", p);
    const Figure r = lrzszBoth(small, paced);
    printPaced("(b) lrzsz sb    -> lrzsz rb", r);
    const Figure q = ours(Direction::Receive, small, paced);
    printPaced("(c) lrzsz sb    -> our receiver", q);
    if (r.kbps > 0) {
        std::printf("ratio sending   (a)/(b): %.2f\n", p.kbps / r.kbps);
        std::printf("ratio receiving (c)/(b): %.2f\n", q.kbps / r.kbps);
    }
    const Figure g = ours(Direction::Receive, small, paced, Protocol::YModemG);
    printPaced("sb -> our YModem-g receiver", g);
    return 0;
}
