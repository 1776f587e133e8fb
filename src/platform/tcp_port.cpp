#include "platform/tcp_port.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvora::platform {

namespace {

std::optional<std::string> portNumber(std::string_view digits) {
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 1 ||
        n > 65535)
        return std::nullopt;
    return std::to_string(n);
}

OpenResult failed(const std::string& name, int err, std::string why) {
    OpenResult r;
    r.error.kind = OpenErrorKind::NotPresent;
    r.error.device = name;
    r.error.reason = std::move(why);
    r.error.errnum = err;
    return r;
}

// A connect under way that has already been answered (a refusal on this machine is):
// 0 when it is made, the error when it failed, EINPROGRESS while no answer is there.
int answerSoFar(int fd) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1) return EINPROGRESS;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

} // namespace

std::optional<HostPort> ParseHostPort(std::string_view text, int defaultPort) {
    HostPort hp;
    std::string_view port;
    bool hasPort = false;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        hp.host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            hasPort = true;
        }
    } else if (const auto colons = std::count(text.begin(), text.end(), ':');
               colons == 1 || (colons > 1 && defaultPort <= 0)) {
        // With a port required, "::1:23" can only end in the port.
        const std::size_t colon = text.rfind(':');
        hp.host = text.substr(0, colon);
        port = text.substr(colon + 1);
        hasPort = true;
    } else {
        hp.host = text; // a name, or an IPv6 address without brackets (no port then)
    }
    if (hp.host.empty()) return std::nullopt;
    for (char c : hp.host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@') return std::nullopt;
    auto number = hasPort
                      ? portNumber(port)
                      : (defaultPort > 0 ? portNumber(std::to_string(defaultPort)) : std::nullopt);
    if (!number) return std::nullopt;
    hp.port = *number;
    return hp;
}

int TcpPort::startConnect(std::string_view target, int defaultPort, const std::string& name,
                          bool& inProgress, OpenError& error) {
    const auto hp = ParseHostPort(target, defaultPort);
    if (!hp) {
        error = failed(name, EINVAL, "not a host and port").error;
        return -1;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    if (int rc = ::getaddrinfo(hp->host.c_str(), hp->port.c_str(), &hints, &list); rc != 0) {
        error = failed(name, 0, ::gai_strerror(rc)).error;
        return -1;
    }
    // Addresses that refuse at once are passed over here; the first whose connect is under
    // way is kept (its answer comes later, through the carrier).
    int err = ECONNREFUSED, fd = -1;
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) rc = answerSoFar(fd);
        inProgress = rc == EINPROGRESS;
        if (rc != 0 && !inProgress) {
            err = rc < 0 ? errno : rc;
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(list);
    if (fd < 0) error = failed(name, err, std::strerror(err)).error;
    return fd;
}

OpenResult TcpPort::open(std::string_view target, std::string name, int defaultPort) {
    OpenResult r;
    bool inProgress = false;
    const int fd = startConnect(target, defaultPort, name, inProgress, r.error);
    if (fd >= 0) r.port.reset(new TcpPort(fd, std::move(name), inProgress));
    return r;
}

TcpPort::TcpPort(int fd, std::string name, bool connecting)
    : fd_(fd), name_(std::move(name)), phase_(connecting ? Phase::Connecting : Phase::Open),
      connectDeadline_(std::chrono::steady_clock::now() + kConnectLimit) {}

TcpPort::~TcpPort() {
    ::close(fd_);
    if (quietEnd_ >= 0) ::close(quietEnd_);
}

// A closed socket stays readable (end of file) for ever, and whoever watches the
// descriptor would be woken without end until the session hangs up. Its number is given a
// pipe instead, whose writing end stays open here: never readable, never writable.
void TcpPort::fail(int err) const {
    phase_ = Phase::Closed;
    failure_ = err ? std::strerror(err) : "connection closed by the far end";
    int quiet[2];
    if (::pipe2(quiet, O_CLOEXEC | O_NONBLOCK) != 0) return;
    ::dup3(quiet[0], fd_, O_CLOEXEC);
    ::close(quiet[0]);
    quietEnd_ = quiet[1];
}

bool TcpPort::ready() const {
    if (phase_ != Phase::Connecting) return phase_ == Phase::Open;
    if (const int err = answerSoFar(fd_); err == 0) {
        phase_ = Phase::Open;
        return true;
    } else if (err != EINPROGRESS) {
        fail(err);
    } else if (std::chrono::steady_clock::now() > connectDeadline_) {
        fail(ETIMEDOUT);
    }
    return false;
}

bool TcpPort::connected() const {
    return ready();
}

std::size_t TcpPort::receive(std::span<std::uint8_t> buf) {
    if (!ready() || buf.empty()) return 0;
    const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0)
        fail(0);
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        fail(errno);
    return 0;
}

std::size_t TcpPort::transmit(std::span<const std::uint8_t> data) {
    if (!ready() || data.empty()) return 0;
    const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) fail(errno);
    return 0;
}

std::size_t TcpPort::read(std::span<std::uint8_t> buf) {
    return receive(buf);
}

std::size_t TcpPort::write(std::span<const std::uint8_t> data) {
    return transmit(data);
}

bool TcpPort::configure(const LineSettings& s) {
    settings_ = s;
    return true;
}

std::size_t TcpPort::pendingIn() const {
    int n = 0;
    return ready() && ::ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Bytes the kernel holds that the far end has not acknowledged yet.
std::size_t TcpPort::pendingOut() const {
    int n = 0;
    return ready() && ::ioctl(fd_, TIOCOUTQ, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

void TcpPort::flushIn() {
    std::uint8_t scratch[4096];
    for (int rounds = 0; rounds < 64 && read(scratch) > 0; ++rounds) {
    }
}

ModemLines TcpPort::modemLines() const {
    ready();
    ModemLines l;
    l.dcd = l.dsr = l.cts = l.rts = l.dtr = phase_ != Phase::Closed;
    return l;
}

} // namespace telvora::platform
