// PtySession: forkpty, a poll loop over the master side, waitpid.
#include "pty_session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace telvora::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero so poll never receives a negative, endless time-out; zero is how the callers
// detect that the deadline has passed.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

// A 25 by 80 window. argv is built before the fork so the child does nothing but execv.
PtySession::PtySession(const std::string& program, const std::vector<std::string>& args) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // In the child the slave side becomes stdin, stdout, stderr and the controlling terminal; the
    // parent keeps the master in master_.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        execv(program.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers copied from the test process,
        // and 127 is what finish() then returns.
        _exit(127);
    }
    // The parent opens the slave itself, so it stays open after the child exits and
    // terminalRestored() can read its mode. O_NOCTTY keeps it from becoming the test's controlling
    // terminal.
    if (pid_ > 0) slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
}

// pid_ is still positive only if finish() never reaped the child; it is killed and reaped so that
// no process outlives the test.
PtySession::~PtySession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

// Makes at most one read of up to 4096 bytes per call. A time-out, an error or end of file adds
// nothing to out_.
void PtySession::pump(int timeoutMs) {
    struct pollfd p {
        master_, POLLIN, 0
    };
    if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
}

// matched_ only moves forward, so text seen before an earlier match cannot satisfy a later wait.
// For example, waiting twice for "COM1:" needs it printed twice.
bool PtySession::waitFor(std::string_view text, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (auto at = out_.find(text, matched_); at != std::string::npos) {
            matched_ = at + text.size();
            return true;
        }
        if (msLeft(deadline) == 0) return false;
        // Waits in slices of at most 50 ms so the search is retried soon after new output arrives.
        pump(std::min(msLeft(deadline), 50));
    }
}

// Retries partial writes and EINTR; any other failure drops the rest of the keys.
void PtySession::send(std::string_view keys) {
    while (!keys.empty()) {
        ssize_t n = write(master_, keys.data(), keys.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtySession::signal(int sig) {
    kill(pid_, sig);
}

// Reads output while waiting, so a child blocked on a full terminal buffer can still finish.
int PtySession::finish(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (msLeft(deadline) == 0) return 999;
        pump(20);
    }
    // The child is reaped; clearing pid_ stops the destructor from killing or waiting on a process
    // ID that may be reused.
    pid_ = -1;
    // Keeps reading until a 20 ms read adds nothing, to collect what the child wrote just before
    // it ended.
    for (std::size_t before = 0; before != out_.size();) {
        before = out_.size();
        pump(20);
    }
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Checks canonical mode, echo and CR-to-NL on input; returns false if the slave could not be read,
// as when it never opened.
bool PtySession::terminalRestored() const {
    struct termios t {};
    if (tcgetattr(slave_, &t) != 0) return false;
    return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO) && (t.c_iflag & ICRNL);
}

} // namespace telvora::test
