// Spawning and ending child programs.
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace telvora::platform {

namespace {

// Frees the spawn attribute and file action records however startChild leaves.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

// Example: exit(3) gives 3, death by SIGKILL (9) gives 137; any other status gives -1.
int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

// The moved-from object gets pid -1, so its destructor's hangUp leaves the child now owned here
// alone.
ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(o.pid_), ownGroup_(o.ownGroup_), exitCode_(o.exitCode_) {
    o.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
        // The child this object held is hung up first; overwriting pid_ would otherwise leave it
        // running and never reaped.
        hangUp();
        pid_ = o.pid_;
        ownGroup_ = o.ownGroup_;
        exitCode_ = o.exitCode_;
        o.pid_ = -1;
    }
    return *this;
}

bool ChildProcess::running() const {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    // Reaping records the exit code, and pid_ becomes -1 so later calls return false without
    // another waitpid.
    if (r == pid_) exitCode_ = exitCodeOf(status);
    // r < 0: already reaped elsewhere (SIGCHLD ignored); it has ended either way.
    pid_ = -1;
    return false;
}

bool ChildProcess::waitFor(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 5 ms because the child is reaped through running, not by a blocking wait.
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ChildProcess::signal(int sig) const {
    if (pid_ <= 0) return;
    // After setsid the child leads its own process group, so -pid signals every process in it;
    // when that fails, or there is no session, only the child is signalled.
    if (!ownGroup_ || kill(-pid_, sig) != 0) kill(pid_, sig);
}

void ChildProcess::hangUp(std::chrono::milliseconds grace) {
    if (!running()) return;
    signal(SIGHUP);
    signal(SIGCONT); // a stopped program must run to see the hang-up
    if (waitFor(grace)) return;
    signal(SIGKILL);
    if (waitFor(std::chrono::milliseconds(2000))) return;
    detach(); // stuck in the kernel: never block the caller on it
}

void ChildProcess::detach() {
    if (pid_ <= 0) return;
    pid_t pid = pid_;
    pid_ = -1;
    // The thread blocks in waitpid until the child ends, retrying on EINTR, so no zombie is left
    // while the caller returns at once.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

StartResult startChild(const std::vector<std::string>& argv, const ChildOptions& opts) {
    StartResult r;
    if (argv.empty() || argv[0].empty()) {
        r.reason = "no program named";
        r.errnum = EINVAL;
        return r;
    }
    SpawnSetup s;
    // The child starts with no blocked signals and every catchable signal at its default action,
    // whatever this program had set; SIGKILL and SIGSTOP are removed because they cannot be set.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    bool session = opts.newSession || !opts.terminalPath.empty();
    // A terminal implies a new session, since the terminal becomes the controlling one only for a
    // session leader that has none.
    if (session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&s.attr, flags);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&s.attr, &none);
    posix_spawnattr_setsigdefault(&s.attr, &all);

    if (!opts.terminalPath.empty()) {
        // Opened after setsid and without O_NOCTTY: it becomes the controlling terminal.
        posix_spawn_file_actions_addopen(&s.actions, 0, opts.terminalPath.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&s.actions, 0, 1);
        posix_spawn_file_actions_adddup2(&s.actions, 0, 2);
    } else {
        if (opts.stdinFd >= 0)
            posix_spawn_file_actions_adddup2(&s.actions, opts.stdinFd, 0);
        else if (opts.stdinNull)
            posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
        if (opts.stdoutFd >= 0) posix_spawn_file_actions_adddup2(&s.actions, opts.stdoutFd, 1);
    }
    // Descriptors 3 and above are closed in the child so it inherits only stdin, stdout and
    // stderr.
    posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::vector<char*> env;
    // An empty list leaves env empty, and the child then gets this program's environ.
    if (!opts.environment.empty()) {
        env.reserve(opts.environment.size() + 1);
        for (const auto& e : opts.environment)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
    }

    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0] and reports failure in its return value rather than
    // in errno.
    int err = posix_spawnp(&pid, args[0], &s.actions, &s.attr, args.data(),
                           env.empty() ? environ : env.data());
    if (err != 0) {
        r.reason = "cannot start \"" + argv[0] + "\": " + std::strerror(err);
        r.errnum = err;
        return r;
    }
    // session tells the ChildProcess that the child leads its own group, which signal relies on to
    // reach the whole group.
    r.child = ChildProcess(pid, session);
    return r;
}

} // namespace telvora::platform
