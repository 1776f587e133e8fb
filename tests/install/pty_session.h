// Runs a program on a fresh pseudo-terminal (forkpty) and talks to it as a user at the
// keyboard would: wait for a text on the screen, type keys, wait for the end. The test
// keeps its own descriptor of the terminal's slave side, so the terminal's mode can be
// read after the program has ended.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace telvora::test {

class PtySession {
public:
    PtySession(const std::string& program, const std::vector<std::string>& args);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Waits until `text` appears after what earlier waits matched; false on time-out.
    bool waitFor(std::string_view text, int timeoutMs = 60000); // generous: a loaded machine
    void send(std::string_view keys);
    void signal(int sig);

    // Waits for the program to end and reads the rest of its output. Returns the exit
    // status, or minus the signal that ended it, or 999 after a time-out.
    int finish(int timeoutMs = 60000);

    const std::string& output() const { return out_; }
    // True when the terminal is back in line mode with echo, as the program found it.
    bool terminalRestored() const;

private:
    void pump(int timeoutMs);

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    std::string out_;
    std::size_t matched_ = 0;
};

} // namespace telvora::test
