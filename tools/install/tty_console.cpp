// Terminal mode handling and key input for TtyConsole. The saved terminal mode lives in
// file-scope state because signal handlers must reach it; only async-signal-safe calls
// (tcsetattr, sigaction, raise) are made from the handlers.
#include "tty_console.h"

#include "key_decoder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace telvora::install {

namespace {

struct termios g_saved; // the terminal's mode before we changed it
struct termios g_raw;   // our key-at-a-time mode
int g_fd = -1;          // the terminal
volatile sig_atomic_t g_raw_on = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

void restoreTerminal() {
    if (g_raw_on) {
        tcsetattr(g_fd, TCSANOW, &g_saved);
        g_raw_on = 0;
    }
}

void enterRaw() {
    if (tcsetattr(g_fd, TCSANOW, &g_raw) == 0) g_raw_on = 1;
}

// Restores the terminal, then lets the signal do what it would have done.
void onEndingSignal(int sig) {
    restoreTerminal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

// Ctrl-Z: give the shell its terminal mode while stopped, take ours back on continue.
void onStopSignal(int) {
    int saved_errno = errno;
    bool was_raw = g_raw_on;
    restoreTerminal();
    raise(SIGSTOP);
    if (was_raw) enterRaw();
    errno = saved_errno;
}

void onTerminate() {
    restoreTerminal();
    std::abort();
}

void installHandlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onEndingSignal;
    for (int sig : kEndingSignals)
        sigaction(sig, &sa, nullptr);
    sa.sa_handler = onStopSignal;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
    std::atexit(restoreTerminal);
    std::set_terminate(onTerminate);
}

} // namespace

TtyConsole::TtyConsole(int in, int out) : in_(in), out_(out) {
    if (!isatty(in) || tcgetattr(in, &g_saved) != 0) return;
    g_fd = in;
    g_raw = g_saved;
    g_raw.c_lflag &= ~(ICANON | ECHO | IEXTEN); // ISIG stays: Ctrl-C still ends the program
    g_raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    g_raw.c_cc[VMIN] = 1;
    g_raw.c_cc[VTIME] = 0;
    installHandlers();
    enterRaw();
}

TtyConsole::~TtyConsole() {
    restoreTerminal();
}

int TtyConsole::readByte(int timeoutMs) {
    struct pollfd p {
        in_, POLLIN, 0
    };
    for (;;) {
        int n = poll(&p, 1, timeoutMs);
        if (n == 0) return kNoByte;
        if (n < 0) {
            if (errno == EINTR) continue;
            return kInputEnded;
        }
        unsigned char b;
        ssize_t got = read(in_, &b, 1);
        if (got == 1) return b;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return kInputEnded;
    }
}

Key TtyConsole::readKey() {
    return decodeKey([this](int timeoutMs) { return readByte(timeoutMs); });
}

bool TtyConsole::keyWaiting() {
    struct pollfd p {
        in_, POLLIN, 0
    };
    return poll(&p, 1, 0) > 0;
}

void TtyConsole::write(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(out_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the screen is gone; the answers still decide the result
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// ECMA-48: CUP (cursor to the top left) then ED 2 (erase the whole display).
void TtyConsole::clearScreen() {
    write("\x1b[H\x1b[2J");
}

// ECMA-48: CR, then EL 2 (erase the whole line).
void TtyConsole::clearLine() {
    write("\r\x1b[2K");
}

} // namespace telvora::install
