// tvmodem: a Hayes-compatible modem on a pseudo-terminal. Another program opens the pty
// (printed at start, or the link given with --link) as if it were a serial port with a
// modem on it; numbers dialled go where the phone book says.
#include "comm/modem_sim/modem_port.h"
#include "platform/ini_file.h"
#include "platform/pty.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace telvora;

namespace {

// Set only by the SIGINT and SIGTERM handlers; the main loop and writeAll's retry both test it, so
// a full pty cannot hold up shutdown.
volatile std::sig_atomic_t stopping = 0;

const char* kUsage =
    "Usage: tvmodem [OPTION]...\n"
    "A Hayes-compatible modem in software on a pseudo-terminal. Open the terminal it\n"
    "prints (or the --link path) as a serial port and talk AT commands to it.\n"
    "\n"
    "  --book FILE     read numbers from the [Phone Book] section of FILE: each\n"
    "                  NUMBER=exec:COMMAND or NUMBER=host:port, optionally after\n"
    "                  answer words and a ';' (busy N, nodialtone, nocarrier, noanswer,\n"
    "                  silence, speed N, code N, delay MS)\n"
    "  --link PATH     also make PATH a symbolic link to the pseudo-terminal\n"
    "  --ring NUMBER   an incoming call from the book's NUMBER rings at once and every\n"
    "                  six seconds until answered (ATA, or S0 rings)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Numbers not in the book answer NO CARRIER. Ends on SIGINT or SIGTERM.\n";

// error holds only the last problem found, and main checks help and version first, so "--help
// --bogus" still prints help and exits 0.
struct Options {
    std::string book, link, ring;
    bool help = false, version = false;
    std::string error;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value; at the end of the line it records an
        // error and leaves the field unchanged.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                o.error = a + " needs a value";
            else
                into = argv[++i];
        };
        if (a == "--help")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--book")
            value(o.book);
        else if (a == "--link")
            value(o.link);
        else if (a == "--ring")
            value(o.ring);
        else
            o.error = "unknown option " + a;
    }
    return o;
}

// Our own open of the slave keeps the pty from reporting a hang-up while no program has
// it open, and leaves it raw until the program sets its own modes.
int holdSlave(const std::string& path) {
    // O_NOCTTY keeps the slave from becoming tvmodem's controlling terminal; on failure main goes
    // on without holding the slave.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios t{};
    // If the modes cannot be read, the slave stays open with its current modes.
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// Keeps writing until all n bytes are out: EAGAIN waits up to 100 ms for room and retries unless
// stopping is set, EINTR retries at once, and any other error returns false.
bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EAGAIN) {
            pollfd pf{fd, POLLOUT, 0};
            ::poll(&pf, 1, 100);
            if (stopping) return false;
            continue;
        }
        if (w < 0 && errno != EINTR) return false;
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (o.version) {
        std::printf("tvmodem %s\n", TELVORA_VERSION);
        return 0;
    }
    if (!o.error.empty()) {
        std::fprintf(stderr, "tvmodem: %s\nTry 'tvmodem --help' for more information.\n",
                     o.error.c_str());
        return 2;
    }
    comm::modem::PhoneBook book;
    if (!o.book.empty()) {
        std::string why;
        auto ini = platform::IniFile::load(o.book, &why);
        if (!ini) {
            std::fprintf(stderr, "tvmodem: %s: %s\n", o.book.c_str(), why.c_str());
            return 1;
        }
        book = comm::modem::ReadPhoneBook(*ini);
    }
    platform::PtyMaster pty = platform::openPtyMaster();
    if (pty.fd < 0) {
        std::fprintf(stderr, "tvmodem: no pseudo-terminal: %s\n", std::strerror(pty.errnum));
        return 1;
    }
    int slave = holdSlave(pty.slavePath);
    if (!o.link.empty()) {
        ::unlink(o.link.c_str());
        if (::symlink(pty.slavePath.c_str(), o.link.c_str()) != 0) {
            std::fprintf(stderr, "tvmodem: %s: %s\n", o.link.c_str(), std::strerror(errno));
            return 1;
        }
    }
    // The handlers only set the flag, so the loop notices within one 10 ms poll and tidies up the
    // link and descriptors.
    std::signal(SIGINT, [](int) { stopping = 1; });
    std::signal(SIGTERM, [](int) { stopping = 1; });
    // Ignored, so writing to a peer that has gone away gives an error return instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    comm::modem::ModemPortOptions portOptions;
    // Without --ring, ringing is off and ringFrom is built from an empty string.
    portOptions.ring = !o.ring.empty();
    portOptions.ringFrom = comm::modem::DialedDigits(o.ring);
    comm::modem::ModemPort modem("modem:" + pty.slavePath, {}, {}, std::move(book), portOptions);
    // Flushed at once, so a script reading stdout through a pipe learns the pty path before the
    // first call.
    std::printf("tvmodem: modem on %s\n", pty.slavePath.c_str());
    std::fflush(stdout);

    std::vector<std::uint8_t> buf(4096);
    while (!stopping) {
        // The modem's answers and guard times follow its clock: a short wait keeps them on time.
        pollfd fds[2] = {{pty.fd, POLLIN, 0}, {modem.fd(), POLLIN, 0}};
        ::poll(fds, modem.fd() >= 0 ? 2 : 1, 10);
        ssize_t n = ::read(pty.fd, buf.data(), buf.size());
        if (n > 0) {
            std::size_t done = 0;
            // The modem may take only part of the bytes; the rest is offered again every 10 ms
            // until all are taken or stopping is set.
            while (done < static_cast<std::size_t>(n) && !stopping) {
                done +=
                    modem.write(std::span(buf.data() + done, static_cast<std::size_t>(n) - done));
                if (done < static_cast<std::size_t>(n)) ::poll(nullptr, 0, 10);
            }
        }
        // Drains the modem's output to the pty until read returns 0; a failed write ends the
        // draining for this turn of the loop.
        while (std::size_t got = modem.read(buf))
            if (!writeAll(pty.fd, buf.data(), got)) break;
    }
    // The link is removed on a normal stop so it does not point at a pty that no longer exists.
    if (!o.link.empty()) ::unlink(o.link.c_str());
    if (slave >= 0) ::close(slave);
    ::close(pty.fd);
    return 0;
}
