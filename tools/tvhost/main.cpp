// tvhost: serves directories of this machine as DOS drives to PC-to-PC sessions on a
// serial line or pty, until it is stopped (SIGINT, SIGTERM).
#include "host_options.h"
#include "host_session.h"
#include "start_line.h"

#include "platform/termios_port.h"
#include "platform/termios_settings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <unistd.h>

using namespace telvora;
using namespace telvora::tvhost;

namespace {

// Set by the signal handler and checked once per pass of serve's loop.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) {
    gStop = 1;
}

int serve(platform::SerialPort& port, HostSession& session) {
    using Clock = std::chrono::steady_clock;
    auto nextTick = Clock::now() + std::chrono::milliseconds(55);
    // pending holds output the port has not taken yet; it goes out ahead of newer output.
    std::vector<std::uint8_t> pending, buf(4096);
    while (!gStop) {
        const auto more = session.takeOutput();
        pending.insert(pending.end(), more.begin(), more.end());
        if (!pending.empty()) {
            // write may take only part; the rest stays in pending for the next pass.
            const std::size_t n = port.write(pending);
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        // Waits for input, for room to write when output is waiting, or until the next tick is
        // due.
        pollfd p{port.fd(), static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
        ::poll(&p, 1, static_cast<int>(std::max<long>(0, wait.count())));
        if (p.revents & POLLHUP) { // nobody at the other end yet: keep listening
            ::poll(nullptr, 0, 55);
        }
        // At most eight reads per pass, so a steady stream of input still lets output and ticks
        // run.
        for (int reads = 0; reads < 8; ++reads) {
            const std::size_t n = port.read(buf);
            if (n == 0) break;
            session.feed({buf.data(), n});
        }
        if (Clock::now() >= nextTick) {
            nextTick += std::chrono::milliseconds(55);
            // A late loop runs one tick, not a burst: once the schedule falls a whole tick behind
            // it restarts from now.
            if (nextTick < Clock::now()) nextTick = Clock::now() + std::chrono::milliseconds(55);
            session.tick();
        }
    }
    return 0;
}

// Before anything else: on a terminal still in its cooked modes the line discipline echoes
// what arrives and turns packet bytes (ETX, FS, SUB) into signals. What it has already
// taken was mangled, so it is dropped; the client sends an unanswered logon again.
void makeStandardInputRaw() {
    termios t{};
    if (!::isatty(0) || ::tcgetattr(0, &t) != 0) return;
    // TCSAFLUSH, used when any of these was on, also discards input not yet read.
    const bool wasCooked = (t.c_lflag & (ICANON | ECHO | ISIG)) != 0;
    platform::makeRaw(t);
    ::tcsetattr(0, wasCooked ? TCSAFLUSH : TCSANOW, &t);
}

platform::OpenResult openStandardInput(const platform::LineSettings& ls) {
    platform::OpenResult r;
    // Works on a duplicate of descriptor 0; O_NONBLOCK set on it applies to descriptor 0 too,
    // since both share one open file.
    const int fd = ::dup(0);
    if (fd < 0 || !::isatty(fd)) {
        if (fd >= 0) ::close(fd);
        r.error.reason = "standard input is not a terminal";
        return r;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto port =
        std::make_unique<platform::TermiosPort>(fd, "stdin", platform::TermiosPort::Kind::Device);
    port->configure(ls);
    r.port = std::move(port);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    // Exit codes: 0 after help or a stop, 2 for bad options, start file, drives or home, 1 when
    // the line cannot be opened.
    const auto parsed = parseHostOptions({argv + 1, argv + argc});
    if (!parsed.ok || parsed.options.help) {
        std::fputs(parsed.ok ? hostUsage().c_str() : (parsed.error + "\n" + hostUsage()).c_str(),
                   parsed.ok ? stdout : stderr);
        return parsed.ok ? 0 : 2;
    }
    const HostOptions& o = parsed.options;
    if (o.line == "-") makeStandardInputRaw();
    std::ifstream f(o.startFile, std::ios::binary);
    // A missing or unreadable start file reads as empty text and is reported as holding no start
    // line.
    const std::string text{std::istreambuf_iterator<char>(f), {}};
    const auto settings = parseStartLine(text);
    if (!settings) {
        std::fprintf(stderr, "tvhost: %s holds no start line\n", o.startFile.c_str());
        return 2;
    }
    HostDisk disk;
    for (const auto& [letter, dir] : o.drives)
        if (!disk.map(letter, dir)) {
            std::fprintf(stderr, "tvhost: cannot serve %s as drive %c\n", dir.c_str(), letter);
            return 2;
        }
    // Home defaults to the root of the first mapped drive, and --home is resolved from there.
    DosPath home{disk.firstDrive(), {}};
    if (!o.home.empty()) {
        const Resolved r = disk.resolve(home, o.home);
        if (r.error || !r.exists) {
            std::fprintf(stderr, "tvhost: no directory %s\n", o.home.c_str());
            return 2;
        }
        home = r.path;
    }
    // --line wins over the start line's port; a port other than COM1..COM4 gives an empty device
    // name.
    const std::string device = o.line.empty() ? deviceForPort(settings->port) : o.line;
    platform::LineSettings ls;
    ls.baud = settings->baud;
    // "-": the terminal tvhost runs on (started by "exec:" in a session, or over ssh).
    auto opened = device == "-" ? openStandardInput(ls) : platform::TermiosPort::open(device, ls);
    if (!opened) {
        std::fprintf(stderr, "tvhost: %s: %s\n", device.c_str(), opened.error.reason.c_str());
        return 1;
    }
    // Handlers go in only once the line is open; before that the default actions apply.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    // The start line's answer command, with ^ sequences turned into control bytes, is written once
    // before serving starts.
    if (!settings->answerCommand.empty()) {
        const std::string cmd = controlText(settings->answerCommand);
        opened.port->write({reinterpret_cast<const std::uint8_t*>(cmd.data()), cmd.size()});
    }
    HostSession session(disk, *settings, home);
    return serve(*opened.port, session);
}
