// Servers the tests start themselves on 127.0.0.1: a listener at a free port whose
// connections are taken one at a time, and inetutils telnetd given one of them as inetd
// would give it (the socket as its standard input and output), running a program of the
// test's in place of login.
#pragma once
#include "platform/child_process.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace telvora::test {

inline constexpr const char* kTelnetd = "/usr/sbin/telnetd";

class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::listen(fd_, 4) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; } // 0 when the listener could not be made
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The next connection, waiting at most `limit`; -1 when none came.
    int accept(std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// telnetd serving the next connection of `listener`, with `program` (a path, no
// arguments) run on its pty in place of login. Not started: the child is not started().
inline platform::ChildProcess ServeWithTelnetd(const LoopbackListener& listener,
                                               const std::string& program) {
    const int connection = listener.accept();
    if (connection < 0) return {};
    platform::ChildOptions opts;
    opts.stdinFd = connection;
    opts.stdoutFd = connection;
    auto started = platform::startChild({kTelnetd, "-h", "-E", program}, opts);
    ::close(connection);
    return std::move(started.child);
}

} // namespace telvora::test
