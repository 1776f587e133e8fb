// ZModem throughput against lrzsz over an unthrottled pty, in one run: the same 4 MiB
// random file (a) from our sender to rz and (b) from sz to rz, then (c) from sz to our
// receiver; prints KB/s for each and our figures as ratios of sz to rz.
// Usage: zmodem_bench [MiB] [rounds]
#include "platform/child_process.h"
#include "platform/pty.h"
#include "platform/termios_settings.h"
#include "transfer/file_list_source.h"
#include "transfer/receive_sink.h"
#include "transfer/zmodem/zmodem_receiver.h"
#include "transfer/zmodem/zmodem_sender.h"

#include "doubles.h"
#include "peer_run.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace telvora;
using namespace telvora::transfer;
namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Setup {
    std::string source, target, name = "bench.bin";
    std::vector<std::uint8_t> data;
};

bool sameFile(const Setup& s) {
    return test::readFile(s.target + "/" + s.name) == s.data;
}

// Line rate of the paced runs: 115,200 baud, ten bits a byte.
std::uint32_t gPaced = 0;

// (a) our sender to rz.
double oursToRz(const Setup& s) {
    fs::remove(s.target + "/" + s.name);
    test::PeerRun run;
    run.bytesPerSecond = gPaced;
    run.argv = {"rz", "-q", "-y"};
    run.dir = s.target;
    FileListSource source(s.source, {s.name});
    test::RecordingReporter rep;
    std::unique_ptr<zmodem::Sender> sender;
    const auto r = test::runAgainstPeer(run, [&](base::Link& link) -> Engine& {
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
    run.bytesPerSecond = gPaced;
    DownloadSink sink(s.target, false);
    test::RecordingReporter rep;
    std::unique_ptr<zmodem::Receiver> receiver;
    const auto r = test::runAgainstPeer(run, [&](base::Link& link) -> Engine& {
        receiver = std::make_unique<zmodem::Receiver>(link, sink, rep);
        return *receiver;
    });
    // Timed to sz's last byte: a receiver that gets no "OO" waits half a second on
    // purpose, which is no part of the transfer.
    return r.engineFinished && receiver->result() == Result::Complete && sameFile(s) ? r.lastInputAt
                                                                                     : -1;
}

// (b) sz on the slave of a pty, rz on its master: one pty, as in (a) and (c). Timed
// until the file is complete at rz (lrzsz's own closing exchange then waits on time-outs
// that have nothing to do with throughput).
double szToRz(const Setup& s) {
    const std::string target = s.target + "/" + s.name;
    fs::remove(target);
    platform::PtyMaster pty = platform::openPtyMaster();
    if (pty.fd < 0) return -1;
    fcntl(pty.fd, F_SETFL, fcntl(pty.fd, F_GETFL) & ~O_NONBLOCK); // rz expects blocking I/O
    const int slave = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave, &t);
    platform::makeRaw(t);
    tcsetattr(slave, TCSANOW, &t);

    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pty.fd, 0);
    posix_spawn_file_actions_adddup2(&fa, pty.fd, 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t rz = -1;
    const fs::path old = fs::current_path();
    fs::current_path(s.target);
    const char* rzArgs[] = {"rz", "-q", "-y", nullptr};
    posix_spawnp(&rz, "rz", &fa, nullptr, const_cast<char**>(rzArgs), environ);
    fs::current_path(old);
    posix_spawn_file_actions_destroy(&fa);
    platform::ChildOptions opts;
    opts.terminalPath = pty.slavePath;
    auto sz = platform::startChild({"sz", "-q", s.source + "/" + s.name}, opts);

    double secs = -1;
    std::error_code ec;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        if (fs::file_size(target, ec) == s.data.size() && !ec) {
            secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (rz > 0) {
        kill(rz, SIGKILL);
        waitpid(rz, nullptr, 0);
    }
    sz.child.hangUp();
    ::close(slave);
    ::close(pty.fd);
    return secs > 0 && sameFile(s) ? secs : -1;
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
    // Through a relay paced to 115,200 baud (11,520 bytes a second), a smaller file.
    Setup p = s;
    p.name = "paced.bin";
    p.data.resize(std::min<std::size_t>(s.data.size(), 128 * 1024));
    test::writeFile(p.source + "/" + p.name, p.data);
    gPaced = 11520;
    const double pacedSend = oursToRz(p), pacedRecv = szToOurs(p);
    const double pkb = static_cast<double>(p.data.size()) / 1024.0;
    auto share = [&](double t) { return t > 0 ? 100.0 * pkb * 1024.0 / t / gPaced : 0.0; };
    std::printf("Paced to 115,200 baud (11,520 bytes/s), %zu KiB\n", p.data.size() / 1024);
    std::printf("  our sender -> rz       : %10.1f %% of the line rate\n", share(pacedSend));
    std::printf("  sz -> our receiver     : %10.1f %% of the line rate\n", share(pacedRecv));
    return ours > 0 && lrzsz > 0 && recv > 0 && pacedSend > 0 && pacedRecv > 0 ? 0 : 1;
}
