// ZModem throughput against lrzsz over an unthrottled pty, in one run: the same 4 MB
// random file (a) from our sender to rz and (b) from sz to rz, then (c) from sz to our
// receiver; prints KB/s for each and our figures as ratios of sz to rz.
// Usage: zmodem_bench [MiB] [rounds]
#include "platform/pty_pair.h"
#include "transfer/file_list_source.h"
#include "transfer/receive_sink.h"
#include "transfer/zmodem/zmodem_receiver.h"
#include "transfer/zmodem/zmodem_sender.h"

#include "doubles.h"
#include "peer_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <random>

using namespace telvora;
using namespace telvora::transfer;
namespace fs = std::filesystem;

namespace {

struct Setup {
    std::string source, target, name = "bench.bin";
    std::vector<std::uint8_t> data;
};

bool sameFile(const Setup& s) {
    return test::readFile(s.target + "/" + s.name) == s.data;
}

// (a) our sender to rz.
double oursToRz(const Setup& s) {
    fs::remove(s.target + "/" + s.name);
    test::PeerRun run;
    run.argv = {"rz", "-q", "-y"};
    run.dir = s.target;
    FileListSource source(s.source, {s.name});
    test::RecordingReporter rep;
    std::unique_ptr<zmodem::Sender> sender;
    const auto r = test::runAgainstPeer(run, [&](Link& link) -> Engine& {
        sender = std::make_unique<zmodem::Sender>(link, source, rep);
        return *sender;
    });
    return r.engineFinished && sender->result() == Result::Complete && sameFile(s) ? r.seconds : -1;
}

// (c) sz to our receiver.
double szToOurs(const Setup& s) {
    fs::remove(s.target + "/" + s.name);
    test::PeerRun run;
    run.argv = {"sz", "-q", s.source + "/" + s.name};
    DownloadSink sink(s.target, false);
    test::RecordingReporter rep;
    std::unique_ptr<zmodem::Receiver> receiver;
    const auto r = test::runAgainstPeer(run, [&](Link& link) -> Engine& {
        receiver = std::make_unique<zmodem::Receiver>(link, sink, rep);
        return *receiver;
    });
    return r.engineFinished && receiver->result() == Result::Complete && sameFile(s) ? r.seconds
                                                                                     : -1;
}

const std::string kZfin = "**\x18"
                          "B08";

// (b) sz and rz each on a pty of their own, joined by a relay that copies what either
// writes to the other as fast as it comes (one more hop than (a) and (c), no pacing).
double szToRz(const Setup& s) {
    fs::remove(s.target + "/" + s.name);
    platform::PtyPair a, b;
    if (!a.ok() || !b.ok()) return -1;
    const auto start = std::chrono::steady_clock::now();
    platform::StartResult rz = [&] {
        const fs::path old = fs::current_path();
        fs::current_path(s.target);
        auto r = b.startPeer({"rz", "-q", "-y"});
        fs::current_path(old);
        return r;
    }();
    platform::StartResult sz = a.startPeer({"sz", "-q", s.source + "/" + s.name});
    if (!rz.ok() || !sz.ok()) return -1;
    std::vector<std::uint8_t> ab, ba, buf(1 << 16);
    auto move = [&](platform::SerialPort& from, platform::SerialPort& to,
                    std::vector<std::uint8_t>& q) {
        const std::size_t n = from.read(buf);
        q.insert(q.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
        const std::size_t w = q.empty() ? 0 : to.write(q);
        q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(w));
        return n + w;
    };
    while (rz.child.running() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        const std::size_t m1 = move(a.master(), b.master(), ab),
                          m2 = move(b.master(), a.master(), ba);
        // rz's ZFIN ends the session for it; lrzsz then waits on "OO" with long time-outs
        // that have nothing to do with throughput.
        if (m2 != 0 &&
            std::search(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(m2), kZfin.begin(),
                        kZfin.end()) != buf.begin() + static_cast<std::ptrdiff_t>(m2))
            break;
        if (m1 + m2 != 0) continue;
        pollfd p[2] = {
            {a.master().fd(), static_cast<short>(POLLIN | (ba.empty() ? 0 : POLLOUT)), 0},
            {b.master().fd(), static_cast<short>(POLLIN | (ab.empty() ? 0 : POLLOUT)), 0}};
        ::poll(p, 2, 10);
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return sameFile(s) ? secs : -1;
}

double best(double (*f)(const Setup&), const Setup& s, int rounds) {
    double b = -1;
    for (int i = 0; i < rounds; ++i) {
        const double t = f(s);
        if (t > 0 && (b < 0 || t < b)) b = t;
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    Setup s;
    s.source = test::freshDir("bench_source");
    s.target = test::freshDir("bench_target");
    s.data.resize(mib << 20);
    std::mt19937 rng(42);
    for (auto& b : s.data)
        b = static_cast<std::uint8_t>(rng());
    test::writeFile(s.source + "/" + s.name, s.data);

    const double ours = best(oursToRz, s, rounds);
    const double lrzsz = best(szToRz, s, rounds);
    const double recv = best(szToOurs, s, rounds);
    const double kb = static_cast<double>(s.data.size()) / 1024.0;
    auto rate = [&](double t) { return t > 0 ? kb / t : 0.0; };
    std::printf("ZModem, %zu MiB random, unthrottled pty, best of %d\n", mib, rounds);
    std::printf("  (a) our sender -> rz   : %10.0f KB/s\n", rate(ours));
    std::printf("  (b) sz -> rz           : %10.0f KB/s\n", rate(lrzsz));
    std::printf("  (c) sz -> our receiver : %10.0f KB/s\n", rate(recv));
    if (rate(lrzsz) > 0) {
        std::printf("  send ratio    (a)/(b)  : %10.2f\n", rate(ours) / rate(lrzsz));
        std::printf("  receive ratio (c)/(b)  : %10.2f\n", rate(recv) / rate(lrzsz));
    }
    return ours > 0 && lrzsz > 0 && recv > 0 ? 0 : 1;
}
