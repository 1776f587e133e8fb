// PtyPair: a pty whose both ends are in reach of a test.
#include "platform/pty_pair.h"

#include "platform/pty.h"
#include "platform/termios_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace telvora::platform {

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

PtyPair::~PtyPair() {
    closeSlave();
}

void PtyPair::closeSlave() {
    if (slaveFd_ >= 0) ::close(slaveFd_);
    slaveFd_ = -1;
}

StartResult PtyPair::startPeer(const std::vector<std::string>& argv) const {
    ChildOptions opts;
    opts.terminalPath = slavePath_;
    return startChild(argv, opts);
}

} // namespace telvora::platform
