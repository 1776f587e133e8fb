// Child programs: started with posix_spawnp from an argument vector (never through a
// shell), optionally on a terminal as a new session, and ended without leaving a zombie:
// hang-up (SIGHUP), a bounded wait, SIGKILL, reap.
#pragma once
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace telvora::platform {

struct ChildOptions {
    // When set: a new session with this terminal as controlling terminal, stdin, stdout
    // and stderr.
    std::string terminalPath;
    bool newSession = false; // new session without a terminal (detached programs)
    bool stdinNull = false;  // stdin from /dev/null (when no terminal is given)
    int stdinFd = -1;        // when no terminal is given: descriptors for stdin and stdout
    int stdoutFd = -1;
    // "NAME=value" entries the program starts with; empty = this program's own environment.
    std::vector<std::string> environment;
};

class ChildProcess {
public:
    static constexpr std::chrono::milliseconds kHangupGrace{1000};

    ChildProcess() = default;
    ChildProcess(pid_t pid, bool ownGroup) : pid_(pid), ownGroup_(ownGroup) {}
    ~ChildProcess() { hangUp(); }
    ChildProcess(ChildProcess&& o) noexcept;
    ChildProcess& operator=(ChildProcess&& o) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // True until the program has ended (reaps it when it has).
    bool running() const;
    // Exit code once ended: the status, or 128 + signal; -1 while running or unknown.
    int exitCode() const { return exitCode_; }
    // Waits at most limit for the end; true when it has ended.
    bool waitFor(std::chrono::milliseconds limit);
    // SIGHUP (to the whole session when it has one), up to grace for the end, then SIGKILL
    // and reap. Returns at once when the program has already ended.
    void hangUp(std::chrono::milliseconds grace = kHangupGrace);
    // Lets the program run on by itself; a background thread reaps it when it ends.
    void detach();

private:
    void signal(int sig) const;
    mutable pid_t pid_ = -1;
    bool ownGroup_ = false;
    mutable int exitCode_ = -1;
};

struct StartResult {
    ChildProcess child;
    std::string reason; // why it could not start; empty on success
    int errnum = 0;     // errno behind the failure, 0 when none
    bool ok() const { return child.started(); }
};

// Starts argv[0] (looked up on PATH) with the given arguments.
StartResult startChild(const std::vector<std::string>& argv, const ChildOptions& opts);

} // namespace telvora::platform
