// PC-to-PC throughput against tvhost over a pty: put and get of a 1 MiB file through our
// link, (a) through a relay paced to 115,200 baud (11,520 bytes a second) and (b) on an
// unthrottled pty. Stop-and-wait with 1 KiB blocks: the paced figures show how much of
// the line rate the exchange keeps.
// Usage: pctopc_bench [KiB]
#include "host_rig.h"
#include "pctopc/local_disk.h"
#include "pctopc/results.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace telvora;
using namespace telvora::pctopc;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds for each direction; a direction stays at -1 unless its transfer ended with kOk and the
// file read back equals the data sent.
struct Figures {
    double put = -1, get = -1; // seconds; -1 = failed
};

// Runs a put and then a get over one fresh host rig paced to bytesPerSecond, where 0 means
// unthrottled as main passes it; a failed rig or logon leaves both figures at -1.
Figures run(const char* name, std::uint32_t bytesPerSecond, const std::vector<std::uint8_t>& data) {
    Figures f;
    test::HostRig rig(
        test::RigOptions{name, "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r", bytesPerSecond});
    if (!rig.ok()) return f;
    if (const int r = rig.logon("PLUMB"); r != kOk) {
        std::printf("%s: logon failed with %d\n", name, r);
        return f;
    }
    // The same bytes go on both sides: up.bin locally for the put, DOWN.BIN in the host's
    // directory for the get.
    test::writeFile(rig.localDir() / "up.bin", data);
    test::writeFile(rig.hostDir() / "DOWN.BIN", data);

    DiskSource source;
    source.open((rig.localDir() / "up.bin").string(), 0);
    std::vector<std::uint8_t> extra(8, 0);
    auto t0 = Clock::now();
    rig.link().putFile(textData("UP.BIN", extra), source);
    // Drives the rig until the link is no longer busy, for at most 600 seconds, before the result
    // is read.
    rig.runUntil([&] { return !rig.link().busy(); }, std::chrono::seconds(600));
    if (rig.link().result() != kOk)
        std::printf("%s: put ended with %d after %llu bytes, %u errors\n", name,
                    rig.link().result(),
                    static_cast<unsigned long long>(rig.link().progress().bytesDone),
                    rig.link().progress().errorCount);
    // The put counts only if the host's copy matches byte for byte, not just if the link reported
    // kOk.
    if (rig.link().result() == kOk && test::readFile(rig.hostDir() / "UP.BIN") == data)
        f.put = std::chrono::duration<double>(Clock::now() - t0).count();

    DiskSink sink;
    sink.create((rig.localDir() / "down.bin").string());
    t0 = Clock::now();
    rig.link().getFile(textData("DOWN.BIN", std::vector<std::uint8_t>(4, 0)), sink);
    rig.runUntil([&] { return !rig.link().busy(); }, std::chrono::seconds(600));
    // The sink is closed before down.bin is read back, so the comparison sees everything written
    // to it.
    sink.close();
    if (rig.link().result() != kOk)
        std::printf("%s: get ended with %d after %llu bytes, %u errors\n", name,
                    rig.link().result(),
                    static_cast<unsigned long long>(rig.link().progress().bytesDone),
                    rig.link().progress().errorCount);
    if (rig.link().result() == kOk && test::readFile(rig.localDir() / "down.bin") == data)
        f.get = std::chrono::duration<double>(Clock::now() - t0).count();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t kib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const auto data = test::randomBytes(kib * 1024, 7);
    // 115,200 baud at ten bits a byte (start, eight data, stop) gives 11,520 bytes a second.
    constexpr std::uint32_t kLine = 11520;
    // The paced run goes first, then the unthrottled one, each on its own rig named for the run.
    const Figures paced = run("bench_paced", kLine, data);
    const Figures fast = run("bench_fast", 0, data);
    const double kb = static_cast<double>(data.size()) / 1024.0;
    // Percent of the paced line rate: 1,048,576 bytes put in 100 s gives 1,048,576 / 100 / 11,520
    // ≈ 91.0 %; a failed figure of -1 gives 0.
    const auto share = [&](double t) { return t > 0 ? 100.0 * data.size() / t / kLine : 0.0; };
    const auto rate = [&](double t) { return t > 0 ? kb / t : 0.0; };
    std::printf("PC-to-PC link against tvhost, %zu KiB random, 1 KiB stop-and-wait blocks\n", kib);
    std::printf("Paced to 115,200 baud (11,520 bytes/s)\n");
    std::printf("  put (ours -> tvhost) : %8.1f s  %6.1f %% of the line rate\n", paced.put,
                share(paced.put));
    std::printf("  get (tvhost -> ours) : %8.1f s  %6.1f %% of the line rate\n", paced.get,
                share(paced.get));
    std::printf("Unthrottled pty\n");
    std::printf("  put (ours -> tvhost) : %8.3f s  %8.0f KB/s\n", fast.put, rate(fast.put));
    std::printf("  get (tvhost -> ours) : %8.3f s  %8.0f KB/s\n", fast.get, rate(fast.get));
    // The exit status is 0 only when all four transfers succeeded and matched.
    return paced.put > 0 && paced.get > 0 && fast.put > 0 && fast.get > 0 ? 0 : 1;
}
