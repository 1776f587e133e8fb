// "exec:COMMAND": a program started on a fresh pseudo-terminal, standing in for the remote
// end of a serial line (a local shell, ssh, a test peer). The program is the session leader
// with the pty as controlling terminal, stdin, stdout and stderr. Carrier (dcd) is up while
// it runs; destroying the port hangs it up and reaps it within a bounded time.
#pragma once
#include "platform/child_process.h"
#include "platform/open_result.h"
#include "platform/termios_port.h"

#include <string_view>

namespace telvora::platform {

class ExecPort : public TermiosPort {
public:
    // command is what follows "exec:"; it is split into words, never given to a shell.
    static OpenResult open(std::string_view command, const LineSettings& s);

    ExecPort(int masterFd, std::string name);
    ~ExecPort() override;

    ModemLines modemLines() const override;
    // Only once the program has ended: a program that hangs up its own terminal and opens
    // it again (login does) has not gone.
    bool lost() const override;
    // The program's terminal is left cooked, as a shell expects; a line that carries
    // packets makes it raw before its first byte, so the line discipline neither echoes
    // them nor turns control bytes into signals while the program is still starting.
    bool makeTerminalRaw();
    pid_t pid() const { return child_.pid(); }
    bool running() const { return child_.running(); }
    // Exit code of the program once it has ended (see ChildProcess::exitCode).
    int exitCode() const { return child_.exitCode(); }

private:
    ChildProcess child_;
};

} // namespace telvora::platform
