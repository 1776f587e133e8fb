#include "comm/modem_sim/remote_end.h"

#include "platform/port_factory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvora::comm::modem {

namespace {

constexpr int kConnectTimeoutMs = 5000;

platform::OpenResult failure(const std::string& name, int err, const std::string& why) {
    platform::OpenResult r;
    r.error.kind = platform::OpenErrorKind::NotPresent;
    r.error.device = name;
    r.error.reason = why;
    r.error.errnum = err;
    return r;
}

// A non-blocking connect bounded in time, so an unreachable host ends the call rather
// than the program.
int connectWithin(const addrinfo* a, int ms) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (::poll(&p, 1, ms) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
            err == 0)
            return fd;
        errno = err ? err : ETIMEDOUT;
    }
    int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

} // namespace

platform::OpenResult OpenRemoteEnd(const std::string& target, const platform::LineSettings& s) {
    if (target.rfind("exec:", 0) == 0) return platform::openPort(target, s);
    return TcpLink::connect(target);
}

platform::OpenResult TcpLink::connect(const std::string& hostPort) {
    std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos) return failure(hostPort, EINVAL, "not host:port");
    std::string host = hostPort.substr(0, colon), port = hostPort.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list); rc != 0)
        return failure(hostPort, 0, ::gai_strerror(rc));
    int fd = -1, err = 0;
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        fd = connectWithin(a, kConnectTimeoutMs);
        if (fd < 0) err = errno;
    }
    ::freeaddrinfo(list);
    if (fd < 0) return failure(hostPort, err, std::strerror(err));
    platform::OpenResult r;
    r.port = std::make_unique<TcpLink>(fd, hostPort);
    return r;
}

TcpLink::~TcpLink() {
    ::close(fd_);
}

std::size_t TcpLink::read(std::span<std::uint8_t> buf) {
    if (closed_ || buf.empty()) return 0;
    ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed_ = true;
    return 0;
}

std::size_t TcpLink::write(std::span<const std::uint8_t> data) {
    if (closed_ || data.empty()) return 0;
    ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) closed_ = true;
    return 0;
}

platform::ModemLines TcpLink::modemLines() const {
    platform::ModemLines l;
    l.dcd = l.dsr = l.cts = !closed_;
    return l;
}

} // namespace telvora::comm::modem
