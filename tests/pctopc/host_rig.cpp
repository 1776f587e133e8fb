/*
 * Runs tvhost on a pty against scratch directories and drives a HostaroLink and FileManager over
 * that line the way the program does. The constructor builds the directories and start line,
 * optionally inserts a paced LineRelay, starts tvhost and then builds PortLink, link and manager
 * in that order, each holding a reference to the one before. Received bytes reach the link only
 * through the receive service, which routes them to the claimed linkSide_ owner and, once
 * released, to terminal_. runUntil is the one loop the waiting helpers share: pump, service,
 * check, poll the port, read it, and tick on a 55 ms schedule. HostLine does the same for a whole
 * program, leaving the driving to it.
 */
#include "host_rig.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <random>
#include <sys/stat.h>

namespace telvora::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// PCTOPC_TRACE=FILE writes both directions of the line, for looking at a failed run.
void trace(const char* dir, const std::uint8_t* p, std::size_t n) {
    // Opened once, on the first call; if PCTOPC_TRACE is unset or the file can't be opened, f
    // stays null and every later call returns at once.
    static FILE* f =
        std::getenv("PCTOPC_TRACE") ? std::fopen(std::getenv("PCTOPC_TRACE"), "w") : nullptr;
    if (!f || n == 0) return;
    static const auto t0 = Clock::now();
    std::fprintf(f, "%s %zu %.3f:", dir, n,
                 std::chrono::duration<double>(Clock::now() - t0).count());
    // At most the first 16 bytes of a chunk are printed, while the count before the colon is the
    // chunk's full length.
    for (std::size_t i = 0; i < n && i < 16; ++i)
        std::fprintf(f, " %02x", p[i]);
    std::fprintf(f, "\n");
    std::fflush(f);
}

// tvhost on LINE serving DIR/host, ready once it holds the line open.
platform::ChildProcess startTvhost(const fs::path& dir, const std::string& line,
                                   std::string& error) {
    // tvhost gets no standard input, the start line from BHOSTARO.BAT, DIR/host as drive C, and
    // the pty slave as its line.
    platform::ChildOptions co;
    co.stdinNull = true;
    auto started = platform::startChild({TVHOST, "--start", (dir / "BHOSTARO.BAT").string(),
                                         "--drive", "C=" + (dir / "host").string(), "--line", line},
                                        co);
    if (!started.ok()) {
        error = "tvhost did not start: " + started.reason;
        return {};
    }
    // Polls every 5 ms for up to 10 s until tvhost has the line open; on a time-out the error is
    // set, but the child is still returned so its owner can hang it up.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!holdsOpen(started.child.pid(), line) && Clock::now() < until)
        ::poll(nullptr, 0, 5);
    if (!holdsOpen(started.child.pid(), line)) error = "tvhost did not open its line";
    return std::move(started.child);
}

} // namespace

// Only the bytes the port accepted are traced, so the trace shows what really went out.
std::size_t PortLink::write(std::span<const std::uint8_t> d) {
    const std::size_t n = port_.write(d);
    trace(">>", d.data(), n);
    return n;
}

HostRig::HostRig(const RigOptions& o) {
    // The test's folder is wiped first, so every run starts with empty host and local directories.
    base_ = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "pctopc" / o.name;
    fs::remove_all(base_);
    hostDir_ = base_ / "host";
    localDir_ = base_ / "local";
    fs::create_directories(hostDir_);
    fs::create_directories(localDir_);
    {
        std::ofstream bat(base_ / "BHOSTARO.BAT", std::ios::binary);
        bat << o.startLine;
    }
    // Without both ptys the constructor stops here: tvhost is never started and link_, manager_
    // and port_ stay null, so only ok() and error() may be used.
    if (!hostSide_.ok() || !ourSide_.ok()) {
        error_ = "no pty";
        return;
    }
    platform::SerialPort* port = &hostSide_.master();
    // Paced: the relay joins tvhost's pty master to our pty's slave and we talk on our pty's
    // master. Unpaced: we talk on tvhost's pty master directly.
    if (o.bytesPerSecond) {
        relay_ = std::make_unique<LineRelay>(hostSide_.master().fd(), ourSide_.slaveFd(),
                                             LineRelay::Options{{}, o.bytesPerSecond, {}});
        port = &ourSide_.master();
    }
    tvhost_ = startTvhost(base_, hostSide_.slavePath(), error_);
    if (!error_.empty()) return;
    line_ = std::make_unique<PortLink>(*port);
    link_ = std::make_unique<pctopc::HostaroLink>(*line_);
    manager_ = std::make_unique<pctopc::FileManager>(*link_, host_, localDir_.string());
    portFd_ = port->fd();
    port_ = port;
    // Each read from the line is traced, fed to the link, pumped so any answer goes out, and the
    // manager is serviced in case the link just finished.
    linkSide_.onBytes = [this](std::span<const std::uint8_t> bytes) {
        trace("<<", bytes.data(), bytes.size());
        link_->feed(bytes);
        link_->pump();
        manager_->service();
    };
    // Bytes go to terminal_ only when nobody holds a claim; linkSide_ takes them from here until
    // releaseLine.
    receive_.setDefaultOwner(&terminal_);
    receive_.claim(&linkSide_);
}

HostRig::~HostRig() {
    // The line is given back before tvhost is hung up.
    releaseLine();
    tvhost_.hangUp();
}

void HostRig::serviceLine() {
    receive_.service(*port_);
}

bool HostRig::runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto begin = Clock::now();
    // Ticks are due every 55 ms from the start of this call, not from the link's last tick.
    auto nextTick = begin + std::chrono::milliseconds(55);
    while (Clock::now() - begin < limit) {
        const bool busy = link_->pump() == base::Step::Busy;
        manager_->service();
        if (done()) return true;
        pollfd p{portFd_, POLLIN, 0};
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        ::poll(&p, 1, busy ? 0 : static_cast<int>(std::max<long>(0, wait.count())));
        serviceLine();
        if (Clock::now() >= nextTick) {
            // nextTick advances from its own previous value, so after a slow round the missed
            // ticks follow one per round rather than being dropped.
            nextTick += std::chrono::milliseconds(55);
            link_->tick();
        }
    }
    return false;
}

int HostRig::logon(const std::string& password) {
    // tvhost opens its end of the line a moment after it starts: the logon's own
    // retries cover that.
    link_->logon(password);
    // runUntil's time-out is not reported; the link's result is returned whether or not it
    // finished.
    runUntil([&] { return !link_->busy(); });
    return link_->result();
}

int HostRig::command(pctopc::PacketType type, std::vector<std::uint8_t> data) {
    link_->command(type, std::move(data));
    runUntil([&] { return !link_->busy(); });
    return link_->result();
}

int HostRig::finishJob() {
    // A whole file job gets 120 s instead of the default 60.
    runUntil([&] { return !manager_->running(); }, std::chrono::seconds(120));
    return manager_->lastResult();
}

HostLine::HostLine(const fs::path& dir, std::uint32_t bytesPerSecond) {
    if (!hostSide_.ok() || !ourSide_.ok()) {
        error_ = "no pty";
        return;
    }
    // Both ends are pty masters, so the relay alone carries bytes between tvhost's pty and the one
    // the program opens.
    relay_ = std::make_unique<LineRelay>(hostSide_.master().fd(), ourSide_.master().fd(),
                                         LineRelay::Options{{}, bytesPerSecond, {}});
    tvhost_ = startTvhost(dir, hostSide_.slavePath(), error_);
}

HostLine::~HostLine() {
    tvhost_.hangUp();
}

bool holdsOpen(pid_t pid, const std::string& path) {
    std::error_code ec;
    // Each entry under /proc/PID/fd is a symlink to what that descriptor has open; an unreadable
    // directory yields no entries and so false, and an unreadable link gives an empty path that
    // matches nothing.
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code ec2;
        if (fs::read_symlink(e.path(), ec2) == path) return true;
    }
    return false;
}

void writeFile(const fs::path& p, const std::vector<std::uint8_t>& data, std::int64_t mtime) {
    {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data.data()),
                static_cast<std::streamsize>(data.size()));
    }
    // With mtime 0 the file keeps the time of the write; otherwise both access and modification
    // times are set.
    if (mtime) {
        const timespec t[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), t, 0);
    }
}

std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    // A file that can't be opened reads as an empty vector.
    return {std::istreambuf_iterator<char>(f), {}};
}

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

std::int64_t mtimeOf(const fs::path& p) {
    // Zero-initialised, so a failed stat returns 0.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtime;
}

} // namespace telvora::test
