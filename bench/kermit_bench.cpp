// Kermit throughput against C-Kermit, in one run, every run on two ptys joined by a relay
// (unpaced) and C-Kermit always with the same settings (long packets of 9,024, a window of
// 31, the CRC, no streaming): the same 1 MiB random file (a) from our sender to
// "kermit -r", (b) from "kermit -s" to "kermit -r" (C-Kermit's own pair, the reference),
// and (c) from "kermit -s" to our receiver; prints KB/s and our figures as ratios of (b).
// Then both of ours through the relay paced to 115,200 baud, as a share of the line rate.
// Usage: kermit_bench [KiB] [rounds] [paced KiB]
#include "transfer/file_list_source.h"
#include "transfer/kermit/kermit_receiver.h"
#include "transfer/kermit/kermit_sender.h"
#include "transfer/receive_sink.h"

#include "doubles.h"
#include "line_relay.h"
#include "peer_run.h"
#include "platform/pty_pair.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace telvora;
using namespace telvora::transfer;
namespace fs = std::filesystem;

namespace {

struct Setup {
    std::string source, target, name = "bench.bin";
    std::vector<std::uint8_t> data;
    std::uint32_t paced = 0; // bytes a second through the relay
    kermit::Options opts;    // of our engine
    // Bytes the last run put on the line in the direction of the data (packets, prefixes
    // and all), for how busy the line was.
    mutable std::uint64_t wireBytes = 0;
};

// A relay "paced" to a billion bytes a second: only the road, no pacing.
constexpr std::uint32_t kUnpaced = 1000000000;

// C-Kermit's settings in every run, from an initialisation file (read before the action):
// a pty looks like a reliable line to C-Kermit, which would then stream (a mode we do not
// speak); sliding windows of 31 with long packets of 9,024 both ways and the CRC, no
// XON/XOFF on the line, and no pause of a second before sending (meant for a user who
// must escape back to the other end).
std::string kermitInit(const Setup& s) {
    const std::string init = s.target + "/../kermit_bench_windows.ini";
    std::ofstream(init) << "set reliable off\nset streaming off\nset window 31\nset flow none\n"
                           "set send packet-length 9024\nset receive packet-length 9024\n"
                           "set block-check 3\nset delay 0\n";
    return init;
}

bool sameFile(const Setup& s) {
    return test::readFile(s.target + "/" + s.name) == s.data;
}

// (a) our sender to kermit -r.
double oursToKermit(const Setup& s) {
    fs::remove(s.target + "/" + s.name);
    test::PeerRun run;
    run.bytesPerSecond = s.paced;
    run.argv = {"kermit", "-y", kermitInit(s), "-q", "-i", "-r"};
    run.dir = s.target;
    FileListSource source(s.source, {s.name});
    test::RecordingReporter rep;
    std::unique_ptr<kermit::Sender> sender;
    test::PtyLink* line = nullptr;
    const auto r = test::runAgainstPeer(
        run,
        [&](base::Link& link) -> Engine& {
            sender = std::make_unique<kermit::Sender>(link, source, rep, s.opts);
            sender->start();
            return *sender;
        },
        [&](test::PtyLink& l) { line = &l; });
    s.wireBytes = line ? line->written : 0;
    return r.engineFinished && sender->result() == Result::Complete && sameFile(s) ? r.seconds : -1;
}

// (c) kermit -s to our receiver.
double kermitToOurs(const Setup& s) {
    fs::remove(s.target + "/" + s.name);
    test::PeerRun run;
    run.argv = {"kermit", "-y", kermitInit(s), "-q", "-i", "-P", "-s", s.source + "/" + s.name};
    run.bytesPerSecond = s.paced;
    DownloadSink sink(s.target, false);
    test::RecordingReporter rep;
    std::unique_ptr<kermit::Receiver> receiver;
    const auto r = test::runAgainstPeer(run, [&](base::Link& link) -> Engine& {
        receiver = std::make_unique<kermit::Receiver>(link, sink, rep, s.opts);
        return *receiver;
    });
    s.wireBytes = r.bytesIn;
    return r.engineFinished && receiver->result() == Result::Complete && sameFile(s) ? r.seconds
                                                                                     : -1;
}

// (b) kermit -r and kermit -s each on the slave of a pty, the two masters joined by a
// relay: the same road as (a) and (c), which run through the same relay unpaced.
// Timed until the receiving kermit has ended.
double kermitToKermit(const Setup& s) {
    fs::remove(s.target + "/" + s.name);
    platform::PtyPair a, b;
    if (!a.ok() || !b.ok()) return -1;
    test::LineRelay relay(a.master().fd(), b.master().fd(), {{}, kUnpaced, {}});
    const auto start = std::chrono::steady_clock::now();
    const std::string init = kermitInit(s);
    auto rx = a.startPeer({"env", "-C", s.target, "kermit", "-y", init, "-q", "-i", "-r"});
    auto tx = b.startPeer({"kermit", "-y", init, "-q", "-i", "-s", s.source + "/" + s.name});
    if (!rx.ok() || !tx.ok()) return -1;
    double secs = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(300)) {
        if (!rx.child.running()) {
            secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    rx.child.hangUp();
    tx.child.hangUp();
    return secs > 0 && sameFile(s) ? secs : -1;
}

// Best and median time of the rounds that succeeded (-1 when none did): on a shared
// machine single rounds vary severalfold, and the median says more than the best.
struct Times {
    double best = -1, median = -1;
};

Times timeRounds(double (*f)(const Setup&), const Setup& s, int rounds) {
    std::vector<double> ok;
    for (int i = 0; i < rounds; ++i)
        if (const double t = f(s); t > 0) ok.push_back(t);
    if (ok.empty()) return {};
    std::sort(ok.begin(), ok.end());
    return {ok.front(), ok[ok.size() / 2]};
}

Setup makeSetup(const std::string& tag, std::size_t bytes) {
    Setup s;
    s.source = test::freshDir("kermit_bench_source_" + tag);
    s.target = test::freshDir("kermit_bench_target_" + tag);
    s.data.resize(bytes);
    std::mt19937 rng(42);
    for (auto& b : s.data)
        b = static_cast<std::uint8_t>(rng());
    test::writeFile(s.source + "/" + s.name, s.data);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t kib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::size_t pacedKib = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 128;
    Setup s = makeSetup("pty", kib * 1024);
    s.paced = kUnpaced;
    const Times ours = timeRounds(oursToKermit, s, rounds);
    const Times recv = timeRounds(kermitToOurs, s, rounds);
    const Times ref = timeRounds(kermitToKermit, s, rounds);
    const double kb = static_cast<double>(s.data.size()) / 1024.0;
    auto rate = [&](double t) { return t > 0 ? kb / t : 0.0; };
    std::printf("Kermit, %zu KiB random, two ptys joined by an unpaced relay, %d rounds\n", kib,
                rounds);
    std::printf("                                      best KB/s  median KB/s\n");
    auto line = [&](const char* what, const Times& t) {
        std::printf("  %-34s %9.1f %12.1f\n", what, rate(t.best), rate(t.median));
    };
    line("(a) our sender -> kermit -r", ours);
    line("(b) kermit -s -> kermit -r", ref);
    line("(c) kermit -s -> our receiver", recv);
    if (ref.best > 0) {
        std::printf("  send ratio    (a)/(b)             %9.2f %12.2f\n", ref.best / ours.best,
                    ref.median / ours.median);
        std::printf("  receive ratio (c)/(b)             %9.2f %12.2f\n", ref.best / recv.best,
                    ref.median / recv.median);
    }
    // 115,200 baud, ten bits a byte. Random data: with every control character prefixed
    // (our default) 70 of the 256 byte values take two characters, which bounds the file
    // rate near 78.5 % of the line however busy the line is; so the line's own use is shown
    // beside it, then the same with cautious prefixing, then a text file (no prefixes).
    std::printf("Paced to 115,200 baud (11,520 bytes/s), %zu KiB each: file bytes and line use "
                "as shares of the line rate\n",
                pacedKib);
    bool pacedOk = true;
    auto paced = [&](const char* what, const Setup& p, double (*f)(const Setup&)) {
        const double t = f(p);
        pacedOk = pacedOk && t > 0;
        auto pct = [&](double bytes) { return t > 0 ? 100.0 * bytes / t / p.paced : 0.0; };
        std::printf("  %-44s: file %5.1f %%  line %5.1f %%\n", what,
                    pct(static_cast<double>(p.data.size())), pct(static_cast<double>(p.wireBytes)));
    };
    Setup p = makeSetup("paced", pacedKib * 1024);
    p.paced = 11520;
    paced("random, our sender -> kermit -r", p, oursToKermit);
    paced("random, kermit -s -> our receiver", p, kermitToOurs);
    Setup c = p;
    c.opts.cautiousPrefixing = true;
    paced("random, cautious prefixing, ours -> kermit -r", c, oursToKermit);
    Setup t = makeSetup("paced_text", pacedKib * 1024);
    for (std::size_t i = 0; i < t.data.size(); ++i)
        t.data[i] = i % 64 == 63 ? '\n' : static_cast<std::uint8_t>('a' + (i * 7 + i / 64) % 26);
    test::writeFile(t.source + "/" + t.name, t.data);
    t.paced = 11520;
    paced("text, our sender -> kermit -r", t, oursToKermit);
    paced("text, kermit -s -> our receiver", t, kermitToOurs);
    return ours.best > 0 && ref.best > 0 && recv.best > 0 && pacedOk ? 0 : 1;
}
