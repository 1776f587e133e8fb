// PtyPair: a pty whose both ends are in reach of a test.
#include "platform/pty_pair.h"

#include "platform/pty.h"
#include "platform/termios_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace telvora::platform {

// Opens the slave itself and sets it raw with default LineSettings before wrapping the master; on
// any failure error_ is set and master_ stays null, so ok() is false.
PtyPair::PtyPair() {
    PtyMaster pty = openPtyMaster();
    if (pty.fd < 0) {
        error_ = std::string("cannot allocate a pseudo-terminal: ") + std::strerror(pty.errnum);
        return;
    }
    slaveFd_ = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slaveFd_ < 0) {
        error_ = "cannot open " + pty.slavePath + ": " + std::strerror(errno);
        ::close(pty.fd);
        return;
    }
    termios t{};
    tcgetattr(slaveFd_, &t);
    makeRaw(t);
    applyLineSettings(t, LineSettings{});
    tcsetattr(slaveFd_, TCSANOW, &t);
    slavePath_ = pty.slavePath;
    master_ =
        std::make_unique<TermiosPort>(pty.fd, "pty:" + pty.slavePath, TermiosPort::Kind::PtyMaster);
}

// Only the slave needs closing; the master, if not taken, goes with its unique_ptr.
PtyPair::~PtyPair() {
    closeSlave();
}

// A second call does nothing, since slaveFd_ is then -1.
void PtyPair::closeSlave() {
    if (slaveFd_ >= 0) ::close(slaveFd_);
    slaveFd_ = -1;
}

StartResult PtyPair::startPeer(const std::vector<std::string>& argv) const {
    ChildOptions opts;
    opts.terminalPath = slavePath_;
    return startChild(argv, opts);
}

// Returns empty when the master was taken or no pipe could be made; otherwise whatever the child
// printed before it closed stdout or the limit ran out.
std::string PtyPair::runOnMaster(const std::vector<std::string>& argv,
                                 std::chrono::milliseconds limit) const {
    if (!master_) return {};
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    ChildOptions opts;
    opts.stdinFd = master_->fd();
    opts.stdoutFd = out[1];
    StartResult started = startChild(argv, opts);
    ::close(out[1]);
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (started.ok()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[4096];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break; // end of its output
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (started.ok()) started.child.waitFor(std::chrono::seconds(2)); // then hung up if still there
    return text;
}

} // namespace telvora::platform
