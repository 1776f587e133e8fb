// TermiosPort: open, lock, configure and drive a tty descriptor without ever blocking.
#include "platform/termios_port.h"

#include "platform/exact_speed.h"
#include "platform/termios_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace telvora::platform {

namespace {

// A UART slot the kernel registered but found no chip behind reports type PORT_UNKNOWN.
bool uartMissing(int fd) {
    serial_struct ss{};
    if (ioctl(fd, TIOCGSERIAL, &ss) != 0) return false; // not a UART driver (pty, USB)
    return ss.type == PORT_UNKNOWN;
}

// Errors after which the descriptor never works again: the tty hung up or its device went.
bool deviceGone(int err) {
    return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE || err == EBADF;
}

OpenResult fail(int fd, int errnum, const std::string& path) {
    if (fd >= 0) ::close(fd);
    OpenResult r;
    r.error = openErrorFromErrno(errnum, path);
    return r;
}

} // namespace

TermiosPort::TermiosPort(int fd, std::string name, Kind kind)
    : fd_(fd), name_(std::move(name)), kind_(kind) {
    termios t{};
    if (tcgetattr(fd_, &t) == 0) settings_ = lineSettingsOf(t);
    if (settings_.baud == 0) settings_.baud = exactSpeed(fd_).value_or(0);
    readErrorCounts(lastCounts_);
}

TermiosPort::~TermiosPort() {
    closeDescriptor();
}

void TermiosPort::closeDescriptor() {
    if (fd_ < 0) return;
    if (breakOn_) ioctl(fd_, TIOCCBRK);
    if (kind_ == Kind::Device) ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

OpenResult TermiosPort::open(const std::string& path, const LineSettings& s) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(-1, errno, path);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(fd, errno, path);
    if (!isatty(fd)) {
        ::close(fd);
        return openFailure(OpenErrorKind::Other, path, "not a terminal device");
    }
    if (uartMissing(fd)) return fail(fd, ENODEV, path);
    // Other programs that do not use flock are kept out by the tty itself.
    if (ioctl(fd, TIOCEXCL) != 0) return fail(fd, errno, path);
    auto port = std::make_unique<TermiosPort>(fd, path, Kind::Device);
    if (!port->configure(s)) {
        int err = errno ? errno : EINVAL;
        OpenResult r;
        r.error = openErrorFromErrno(err, path);
        if (err == EINVAL) r.error.reason = "the device refused the line settings";
        return r;
    }
    OpenResult r;
    r.port = std::move(port);
    return r;
}

std::size_t TermiosPort::read(std::span<std::uint8_t> buf) {
    if (buf.empty()) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buf.data(), buf.size());
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: nothing yet. End of file (raw mode reads never return 0 otherwise) or
        // EIO: the device or the other end of a pty has gone.
        noteFailure(n == 0 ? EIO : errno);
        return 0;
    }
}

std::size_t TermiosPort::write(std::span<const std::uint8_t> data) {
    if (data.empty()) return 0;
    for (;;) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        noteFailure(errno); // EAGAIN: queue full, for now
        return 0;
    }
}

bool TermiosPort::configure(const LineSettings& s) {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    if (kind_ == Kind::Device) {
        makeRaw(t);
        if (!applyLineSettings(t, s)) return (errno = EINVAL), false;
    } else if (!applyFraming(t, s)) {
        return (errno = EINVAL), false;
    }
    if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
    if (!speedConstant(s.baud) && !setExactSpeed(fd_, s.baud)) return (errno = EINVAL), false;
    // tcsetattr succeeds when any part was taken; the speed must have been.
    if (!speedTaken(s.baud)) return (errno = EINVAL), false;
    if (kind_ == Kind::Device) setModemControl(s);
    errno = 0;
    settings_ = s;
    return true;
}

// A device without modem lines (a pty, some USB bridges) refuses; nothing to hold there.
void TermiosPort::setModemControl(const LineSettings& s) {
    const ModemControl c = modemControlFor(s);
    if (c.raise != 0) ioctl(fd_, TIOCMBIS, &c.raise);
    if (c.lower != 0) ioctl(fd_, TIOCMBIC, &c.lower);
}

// A UART makes a rate from its clock: what it holds may differ from the asked rate by a
// little, as the driver reports it; more than the 2% a line tolerates is a refusal.
bool TermiosPort::speedTaken(std::uint32_t baud) const {
    const auto held = exactSpeed(fd_);
    if (!held) return false;
    const std::uint64_t diff = *held > baud ? *held - baud : baud - *held;
    return diff * 50 <= baud;
}

std::size_t TermiosPort::pendingIn() const {
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t TermiosPort::pendingOut() const {
    int n = 0;
    return ioctl(fd_, TIOCOUTQ, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

void TermiosPort::flushIn() {
    tcflush(fd_, TCIFLUSH);
}
void TermiosPort::flushOut() {
    tcflush(fd_, TCOFLUSH);
}

void TermiosPort::setBreak(bool on) {
    if (ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0) breakOn_ = on;
}

void TermiosPort::resumeOutput() {
    tcflow(fd_, TCOON);
}

void TermiosPort::noteFailure(int err) {
    if (deviceGone(err)) lost_ = true;
}

// A hang-up shows before any read fails; what arrived before it is read first.
bool TermiosPort::lost() const {
    if (lost_ || fd_ < 0) return true;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return false;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && pendingIn() == 0) lost_ = true;
    return lost_;
}

bool TermiosPort::peerOpen() const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return true;
    return (p.revents & POLLHUP) == 0;
}

ModemLines TermiosPort::modemLines() const {
    ModemLines m;
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) {
        // A pseudo-terminal has no modem lines: its carrier is the other side being open.
        bool up = peerOpen();
        m.dcd = m.cts = m.dsr = m.rts = m.dtr = up;
        return m;
    }
    m.dcd = bits & TIOCM_CD;
    m.cts = bits & TIOCM_CTS;
    m.dsr = bits & TIOCM_DSR;
    m.ri = bits & TIOCM_RI;
    m.rts = bits & TIOCM_RTS;
    m.dtr = bits & TIOCM_DTR;
    return m;
}

bool TermiosPort::readErrorCounts(ErrorCounts& c) const {
    serial_icounter_struct ic{};
    if (ioctl(fd_, TIOCGICOUNT, &ic) != 0) return false;
    c = {ic.overrun, ic.buf_overrun, ic.parity, ic.frame, ic.brk};
    return true;
}

std::uint16_t TermiosPort::takeErrors() {
    ErrorCounts now;
    if (!readErrorCounts(now)) return 0;
    std::uint16_t bits = 0;
    if (now.bufOverrun != lastCounts_.bufOverrun) bits |= ErrRxOverrun;
    if (now.overrun != lastCounts_.overrun) bits |= ErrOverrun;
    if (now.parity != lastCounts_.parity) bits |= ErrParity;
    if (now.frame != lastCounts_.frame) bits |= ErrFraming;
    if (now.brk != lastCounts_.brk) bits |= ErrBreak;
    lastCounts_ = now;
    return bits;
}

} // namespace telvora::platform
