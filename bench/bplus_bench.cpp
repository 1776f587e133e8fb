// B+ throughput against our host peer over a pty through a relay paced to 115,200 baud
// (11,520 bytes a second): a 1 MB download with 1 KB packets and a 1 MB upload, each as a
// percentage of the line rate, timed from the engine's start to its end.
// Usage: bplus_bench [KB] [bytes-per-second]
#include "transfer/receive_sink.h"

#include "host_run.h"
#include "transfer/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

using namespace telvora;
using namespace telvora::transfer;
namespace fs = std::filesystem;

namespace {

std::string randomText(std::size_t n) {
    std::mt19937 rng(5);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

void report(const char* what, const test::HostOutcome& r, std::size_t bytes, std::uint32_t rate,
            bool exact) {
    if (r.engines.size() < 2 || r.engines[1].result != Result::Complete || !exact) {
        std::printf("%-9s FAILED (host exit %d)\n%s\n", what, r.hostExit, r.log.c_str());
        return;
    }
    const double secs = r.engines[1].seconds;
    const double bps = static_cast<double>(bytes) / secs;
    std::printf("%-9s %8zu bytes in %6.2f s: %7.0f bytes/s, %5.1f%% of the line rate (%u)\n", what,
                bytes, secs, bps, 100.0 * bps / rate, rate);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t bytes = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024) * 1024;
    const auto rate =
        static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 11520);
    const std::string data = randomText(bytes);
    for (bool download : {true, false}) {
        test::TempDir root;
        const fs::path down = root / "down", up = root / "up", host = root / "host";
        fs::create_directories(down);
        fs::create_directories(up);
        fs::create_directories(host);
        bplus::UploadDirectory uploads(up, {});
        DownloadSink sink(down, false);
        bplus::DiskHostFiles files(down, uploads);
        test::HostRun run;
        run.dir = host.string();
        run.bytesPerSecond = rate;
        run.limit = std::chrono::seconds(600);
        if (download) {
            test::writeFile(host / "src", data);
            run.args = {"download", (host / "src").string(), "BENCH.BIN"};
        } else {
            test::writeFile(up / "BENCH.BIN", data);
            run.args = {"upload", "BENCH.BIN", (host / "got").string()};
        }
        const test::HostOutcome r = test::runWithHost(run, sink, files);
        const bool exact = test::readFile(download ? down / "BENCH.BIN" : host / "got") == data;
        report(download ? "download" : "upload", r, bytes, rate, exact);
    }
    return 0;
}
