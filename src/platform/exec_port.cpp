// ExecPort: start a program on a pty and supervise it.
#include "platform/exec_port.h"

#include "platform/command_line.h"
#include "platform/pty.h"
#include "platform/terminal_env.h"
#include "platform/termios_settings.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

extern char** environ;

namespace telvora::platform {

ExecPort::ExecPort(int masterFd, std::string name)
    : TermiosPort(masterFd, std::move(name), Kind::PtyMaster) {}

ExecPort::~ExecPort() {
    child_.hangUp();
}

OpenResult ExecPort::open(std::string_view command, const LineSettings& s) {
    std::string name = "exec:" + std::string(command);
    SplitResult words = splitCommandLine(command);
    if (!words.ok()) return openFailure(OpenErrorKind::Other, name, words.error);

    PtyMaster pty = openPtyMaster();
    if (pty.fd < 0) {
        OpenResult r;
        r.error = openErrorFromErrno(pty.errnum, name);
        return r;
    }
    auto port = std::unique_ptr<ExecPort>(new ExecPort(pty.fd, name));
    // The framing and speed go into the pty's termios, where the program sees them.
    if (!port->configure(s))
        return openFailure(OpenErrorKind::Other, name, "unsupported line settings");
    // The size is on the pty before the program looks (curses asks at start).
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(std::clamp(s.terminal.rows, 1, 255));
    ws.ws_col = static_cast<unsigned short>(std::clamp(s.terminal.columns, 1, 255));
    ioctl(pty.fd, TIOCSWINSZ, &ws);

    ChildOptions opts;
    opts.terminalPath = pty.slavePath;
    opts.environment = terminalEnvironment(s.terminal, environ);
    StartResult started = startChild(words.args, opts);
    if (!started.ok()) {
        OpenResult r;
        r.error = openErrorFromErrno(started.errnum, name);
        r.error.reason = started.reason;
        return r;
    }
    port->child_ = std::move(started.child);
    OpenResult r;
    r.port = std::move(port);
    return r;
}

// Termios set on the master applies to the terminal the program has open.
bool ExecPort::makeTerminalRaw() {
    termios t{};
    if (tcgetattr(fd(), &t) != 0) return false;
    makeRaw(t);
    return tcsetattr(fd(), TCSANOW, &t) == 0;
}

bool ExecPort::lost() const {
    return !child_.running() && TermiosPort::lost();
}

ModemLines ExecPort::modemLines() const {
    bool up = child_.running();
    ModemLines m;
    m.dcd = m.cts = m.dsr = m.rts = m.dtr = up;
    return m;
}

} // namespace telvora::platform
