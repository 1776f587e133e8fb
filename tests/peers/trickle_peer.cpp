// tv_trickle_peer: runs a command on this program's standard input and output, and hands
// the first N bytes of the command's output on one byte per write, a little apart, so the
// far end reads them one at a time (a ZModem request split across reads, as a slow line
// delivers it). Everything after those N bytes, and everything in the other direction,
// passes as it comes.
//
//   tv_trickle_peer N COMMAND [ARG...]
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* p, std::size_t n) {
    while (n) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tv_trickle_peer N COMMAND [ARG...]\n");
        return 2;
    }
    long trickle = std::strtol(argv[1], nullptr, 10);
    // The line is ours: no echo, no line editing, no CR/LF translation (a host program
    // on a serial port does the same; the command behind us sees only pipes).
    termios t{};
    if (::tcgetattr(0, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(0, TCSANOW, &t);
    }
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return 1;
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execvp(argv[2], argv + 2);
        _exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    bool inOpen = true;
    char buf[4096];
    for (;;) {
        pollfd p[2] = {{fromChild[0], POLLIN, 0}, {0, inOpen ? short(POLLIN) : short(0), 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
        if (p[0].revents) {
            const ssize_t n = ::read(fromChild[0], buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                if (trickle <= 0) {
                    if (!writeAll(1, buf + i, static_cast<std::size_t>(n - i))) return 1;
                    break;
                }
                if (!writeAll(1, buf + i, 1)) return 1;
                --trickle;
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }
        if (inOpen && p[1].revents) {
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) {
                inOpen = false;
                ::close(toChild[1]);
            } else if (!writeAll(toChild[1], buf, static_cast<std::size_t>(n))) {
                inOpen = false;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
