// File transfers through the running program: the main window with all its wiring (the
// line watcher, the receive road, the 55 ms timer, the transfer controller, the progress
// window) moves a file to or from a Debian peer over two pty pairs joined by a relay, first
// unthrottled, then paced to a line rate (921,600 baud by default).
// Beside each run the Debian peer pair moves the same file over the same kind of line
// (sx to rx, sb to rb, sz to rz, kermit to kermit), so stop-and-wait figures read as a
// ratio to the pair and streaming ones as a share of the paced line. B+ has no Debian
// peer: our host peer (bplus_host) starts a download and an upload in the terminal, and
// the pair is the same B+ engine run alone against that host on the same kind of line.
// Prints figures; asserts nothing.
//
// Usage: program_transfer_bench [KB] [bytes-per-second] [protocol-name... or B+]
#include "app/program_wiring.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "transfer/receive_sink.h"
#include "transfer/transfer_controller.h"

#include "host_run.h"
#include "line_relay.h"
#include "platform/pty_pair.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace telvora;
using namespace telvora::transfer;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using Argv = std::vector<std::string>;

struct Case {
    const char* name;
    Protocol protocol;
    Direction direction; // ours
    Argv peer;           // the Debian program on the other end of our line
    Argv pairSender;     // the Debian pair (empty: none)
    Argv pairReceiver;
    bool streaming;
};

// "IN" stands for the file to send, "OUT" for the name an XModem receiver writes, "INIT"
// for C-Kermit's settings (kermitInit).
const std::vector<Case> kCases{
    {"XModem",
     Protocol::XModem,
     Direction::Send,
     {"rx", "-q", "-c", "OUT"},
     {"sx", "-q", "IN"},
     {"rx", "-q", "-c", "OUT"},
     false},
    {"XModem-1K",
     Protocol::XModem1k,
     Direction::Send,
     {"rx", "-q", "-c", "OUT"},
     {"sx", "-q", "-k", "IN"},
     {"rx", "-q", "-c", "OUT"},
     false},
    {"YModem",
     Protocol::YModem,
     Direction::Send,
     {"rb", "-q"},
     {"sb", "-q", "-k", "IN"},
     {"rb", "-q"},
     false},
    // rb never asks for 'G': our receiver asks sb, which streams when asked.
    {"YModem-g",
     Protocol::YModemG,
     Direction::Receive,
     {"sb", "-q", "-k", "IN"},
     {"sb", "-q", "-k", "IN"},
     {"rb", "-q"},
     true},
    {"ZModem",
     Protocol::ZModem,
     Direction::Send,
     {"rz", "-q"},
     {"sz", "-q", "IN"},
     {"rz", "-q"},
     true},
    {"Kermit",
     Protocol::Kermit,
     Direction::Send,
     {"kermit", "-y", "INIT", "-q", "-i", "-r"},
     {"kermit", "-y", "INIT", "-q", "-i", "-s", "IN"},
     {"kermit", "-y", "INIT", "-q", "-i", "-r"},
     false},
};

std::string randomData(std::size_t n) {
    std::mt19937 rng(3);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// C-Kermit's settings in every run: a pty looks like a reliable line to C-Kermit, which
// would then stream between two C-Kermits; the pair runs as our engine negotiates (stop and
// wait, a window of 1, short packets, block check 1), no XON/XOFF on the line.
fs::path kermitInit(const fs::path& dir) {
    const fs::path init = dir / "kermit.ini";
    std::ofstream(init) << "set reliable off\nset streaming off\nset window 1\nset flow none\n"
                           "set block-check 1\nset send packet-length 94\n"
                           "set receive packet-length 94\n";
    return init;
}

// The command with IN, OUT and INIT filled in, started in dir without a shell, its output
// flushes made those of a serial port (uart_flush.cpp).
Argv inDir(const fs::path& dir, const Argv& argv) {
    Argv out{"env", "-C", dir.string(), std::string("LD_PRELOAD=") + UART_FLUSH};
    for (const auto& a : argv)
        out.push_back(a == "IN"     ? "bench.bin"
                      : a == "OUT"  ? "out.bin"
                      : a == "INIT" ? kermitInit(dir.parent_path()).string()
                                    : a);
    return out;
}

// The received file is the sent one (XModem may add SUB padding after it).
bool sameData(const std::string& got, const std::string& data) {
    if (got.size() < data.size() || got.compare(0, data.size(), data) != 0) return false;
    return got.find_first_not_of('\x1a', data.size()) == std::string::npos;
}

// Nobody answers boxes here: each is printed and declined, so nothing waits.
class BenchWindow : public shell::MainWindow {
public:
    using MainWindow::MainWindow;
    base::Button messageBox(base::BoxKind kind, int, const std::string& text) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        switch (kind) {
        case base::BoxKind::Ok: return base::Button::Ok;
        case base::BoxKind::YesNo: return base::Button::No;
        case base::BoxKind::YesNoCancel: return base::Button::Cancel;
        }
        return base::Button::Ok;
    }
    bool isActive() const override { return true; }
};

struct Figure {
    double seconds = 0;
    bool ok = false;
};

struct Dirs {
    fs::path root, src, dst;
    explicit Dirs(const std::string& name) {
        root = fs::temp_directory_path() / ("tv-program-bench-" + name);
        fs::remove_all(root);
        src = root / "src";
        dst = root / "dst";
        fs::create_directories(src);
        fs::create_directories(dst);
    }
    ~Dirs() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The line: the far end's pty pair and ours (whose slave the program opens as its device),
// joined by a relay, paced to rate bytes a second (0: as fast as it goes).
struct PacedLine {
    platform::PtyPair far, near;
    std::unique_ptr<test::LineRelay> relay;
    explicit PacedLine(std::uint32_t rate) {
        test::LineRelay::Options o;
        o.bytesPerSecond = rate;
        relay = std::make_unique<test::LineRelay>(far.master().fd(), near.master().fd(), o);
    }
};

// Ours: the main window on the line, a transfer started as the menu or SENDFILE( starts
// it, timed from the start to the controller's end.
Figure ours(const Case& c, const std::string& data, std::uint32_t rate) {
    Dirs d(std::string(c.name) + "-ours");
    const bool send = c.direction == Direction::Send;
    const fs::path peerDir = send ? d.dst : d.src;
    std::ofstream(d.src / "bench.bin", std::ios::binary) << data;
    const Argv peer = inDir(peerDir, c.peer);

    std::unique_ptr<PacedLine> line;
    platform::ChildProcess peerChild;
    shell::ProgramSettings settings;
    settings.tfsDir = d.root.string();
    settings.downloadDir = d.dst.string();
    // The same road as the pair's (a relay between two ptys), not an "exec:" pty: lrzsz
    // empties its input right after every reply it writes, and a program answering on
    // the same pty within microseconds loses blocks to that.
    line = std::make_unique<PacedLine>(rate);
    settings.ports[0] = line->near.slavePath();
    BenchWindow window(settings, (d.root / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    session::CurrentSession s;
    s.record.connectLocal = 1;
    s.record.protocol = indexOf(c.protocol);
    s.fileName = "bench.tsf";
    window.program().applySession(s);
    window.command(shell::cmd::StartSession);
    if (!window.program().port()) return {};
    auto started = line->far.startPeer(peer);
    if (!started.ok()) return {};
    peerChild = std::move(started.child);

    auto& controller = wiring.transfers().controller();
    QEventLoop loop;
    Figure f;
    Clock::time_point begin{};
    bool done = false;
    controller.onFinished = [&] {
        f.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        // rx may leave before the last ACK is read: no message then (246).
        f.ok = controller.resultCode() == 0 ||
               (isXModemFamily(c.protocol) && controller.resultCode() == 246);
        done = true;
        loop.quit();
    };
    TransferRequest req;
    req.protocol = c.protocol;
    req.direction = c.direction;
    req.transferDir = send ? d.src : d.dst;
    req.names = {send ? "bench.bin" : "out.bin"};
    req.downloadDir = d.dst;
    begin = Clock::now();
    if (!wiring.transfers().start(req)) return {};
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    const bool fixedName = isXModemFamily(c.protocol);
    const fs::path got = d.dst / (fixedName ? "out.bin" : "bench.bin");
    f.ok = f.ok && sameData(readAll(got), data);
    if (peerChild.started()) peerChild.waitFor(std::chrono::seconds(5));
    return f;
}

// The Debian pair on two pty pairs joined by a relay (paced, or as fast as it goes).
Figure pair(const Case& c, const std::string& data, std::uint32_t rate) {
    if (c.pairSender.empty()) return {};
    Dirs d(std::string(c.name) + "-pair");
    std::ofstream(d.src / "bench.bin", std::ios::binary) << data;
    PacedLine line(rate);
    const auto begin = Clock::now();
    auto rx = line.near.startPeer(inDir(d.dst, c.pairReceiver));
    auto tx = line.far.startPeer(inDir(d.src, c.pairSender));
    if (!rx.ok() || !tx.ok()) return {};
    const bool rxEnded = rx.child.waitFor(std::chrono::seconds(600));
    tx.child.waitFor(std::chrono::seconds(5));
    Figure f;
    f.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const fs::path got = d.dst / (c.pairReceiver[0] == "rx" ? "out.bin" : "bench.bin");
    f.ok = rxEnded && rx.child.exitCode() == 0 && sameData(readAll(got), data);
    return f;
}

// B+: the host peer on the far end starts the transfer with its ENQ, as a host does.
// Timed from the end of the quiet '+' exchange to the end of the file's transfer.
Figure oursBplus(bool download, const std::string& data, std::uint32_t rate) {
    Dirs d(download ? "bplus-down-ours" : "bplus-up-ours");
    const fs::path hostFile = d.src / "bench.bin";
    if (download)
        std::ofstream(hostFile, std::ios::binary) << data;
    else
        std::ofstream(d.dst / "BENCH.BIN", std::ios::binary) << data;
    PacedLine line(rate);
    shell::ProgramSettings settings;
    settings.tfsDir = d.root.string();
    settings.downloadDir = d.dst.string();
    settings.ports[0] = line.near.slavePath();
    BenchWindow window(settings, (d.root / "telvora.ini").string());
    app::ProgramWiring wiring(window);
    session::CurrentSession s;
    s.record.connectLocal = 1;
    s.record.protocol = indexOf(Protocol::CisBPlus);
    s.fileName = "bench.tsf";
    window.program().applySession(s);
    window.command(shell::cmd::StartSession);
    if (!window.program().port()) return {};
    Argv host{test::hostProgram(), "--linger", "1"};
    if (download)
        host.insert(host.end(), {"download", hostFile.string(), "BENCH.BIN"});
    else
        host.insert(host.end(), {"upload", "BENCH.BIN", (d.src / "got").string()});
    auto started = line.far.startPeer(host);
    if (!started.ok()) return {};

    auto& controller = wiring.transfers().controller();
    QEventLoop loop;
    Figure f;
    Clock::time_point begin{};
    bool done = false, exchanged = false;
    controller.onFinished = [&] {
        if (!exchanged) { // the '+' exchange, which ends quietly
            exchanged = true;
            begin = Clock::now();
            return;
        }
        f.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        f.ok = controller.resultCode() == 0;
        done = true;
        loop.quit();
    };
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    f.ok = done && f.ok && readAll(download ? d.dst / "BENCH.BIN" : d.src / "got") == data;
    started.child.waitFor(std::chrono::seconds(5));
    return f;
}

// The same engine alone against the host (the bplus tests' terminal loop), timed from the
// engine's start to its end.
Figure pairBplus(bool download, const std::string& data, std::uint32_t rate) {
    Dirs d(download ? "bplus-down-pair" : "bplus-up-pair");
    bplus::UploadDirectory uploads(d.dst, {});
    DownloadSink sink(d.dst, false);
    bplus::DiskHostFiles files(d.dst, uploads);
    test::HostRun run;
    run.dir = d.src.string();
    run.bytesPerSecond = rate;
    run.limit = std::chrono::seconds(600);
    if (download) {
        std::ofstream(d.src / "bench.bin", std::ios::binary) << data;
        run.args = {"download", (d.src / "bench.bin").string(), "BENCH.BIN"};
    } else {
        std::ofstream(d.dst / "BENCH.BIN", std::ios::binary) << data;
        run.args = {"upload", "BENCH.BIN", (d.src / "got").string()};
    }
    const test::HostOutcome r = test::runWithHost(run, sink, files);
    Figure f;
    if (r.engines.size() < 2 || r.engines[1].result != Result::Complete) return f;
    f.seconds = r.engines[1].seconds;
    f.ok = readAll(download ? d.dst / "BENCH.BIN" : d.src / "got") == data;
    return f;
}

void printRow(const char* name, bool hasPair, bool streaming, const char* line, std::size_t bytes,
              const Figure& o, const Figure& p, std::uint32_t rate) {
    auto kbs = [&](const Figure& f) { return f.ok ? bytes / f.seconds / 1024.0 : 0.0; };
    std::printf("%-10s %-11s ours %s %8.1f KB/s (%6.2f s)", name, line, o.ok ? "  " : "!!", kbs(o),
                o.seconds);
    if (hasPair)
        std::printf("  pair %s %8.1f KB/s (%6.2f s)  ratio %5.2fx", p.ok ? "  " : "!!", kbs(p),
                    p.seconds, p.ok && o.ok ? p.seconds / o.seconds : 0.0);
    if (rate && o.ok) std::printf("  line %5.1f%%", 100.0 * bytes / o.seconds / rate);
    std::printf("%s\n", streaming ? "  (streaming)" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::size_t kb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const auto rate =
        static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 92160);
    std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
    int qargc = 1;
    QApplication app(qargc, argv);
    const std::string data = randomData(kb * 1024);
    std::printf("%zu KB through the running program; paced line %u bytes/s\n", kb, rate);
    for (const std::uint32_t r : {0u, rate}) {
        for (const Case& c : kCases) {
            if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end())
                continue;
            const Figure o = ours(c, data, r);
            const Figure p = pair(c, data, r);
            printRow(c.name, !c.pairSender.empty(), c.streaming, r ? "paced" : "unthrottled",
                     data.size(), o, p, r);
        }
        for (const bool download : {true, false}) {
            const char* name = download ? "B+ down" : "B+ up";
            if (!only.empty() && std::find(only.begin(), only.end(), "B+") == only.end()) continue;
            const Figure o = oursBplus(download, data, r);
            const Figure p = pairBplus(download, data, r);
            printRow(name, true, false, r ? "paced" : "unthrottled", data.size(), o, p, r);
        }
    }
    return 0;
}
