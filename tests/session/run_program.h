// Runs a program with an argument vector (no shell) and collects its exit status,
// standard output and standard error.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <fstream>
#include <sstream>

// The child gets this process's environment unchanged.
extern char** environ;

namespace telvora::test {

// status stays -1 when the spawn fails or the child does not exit normally, for example when it is
// killed by a signal.
struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file as bytes. If the file cannot be opened, the result is an empty string.
inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child's stdout and stderr are opened in the child as .stdout and .stderr under scratchDir,
// truncated each time. posix_spawn runs the given path without a PATH search, and the program path
// also becomes argv[0].
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& scratchDir) {
    const std::string outPath = scratchDir + "/.stdout", errPath = scratchDir + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings held by all, so all has to stay alive until posix_spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramResult r;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
}

} // namespace telvora::test
