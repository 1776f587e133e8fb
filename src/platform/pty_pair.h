// A pseudo-terminal pair for tests: the master as a SerialPort (our end of the line) and
// the slave, in raw mode, for a peer program (lrzsz, kermit, stty...) or for the test to
// read and write directly. The pair keeps the slave open until closeSlave(), so the master
// does not see a hang-up while peers come and go.
#pragma once
#include "platform/child_process.h"
#include "platform/termios_port.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace telvora::platform {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ != nullptr; }
    const std::string& error() const { return error_; }

    // Our end. takeMaster() hands it over (e.g. to the code under test); master() is then
    // invalid.
    TermiosPort& master() { return *master_; }
    std::unique_ptr<TermiosPort> takeMaster() { return std::move(master_); }

    const std::string& slavePath() const { return slavePath_; }
    int slaveFd() const { return slaveFd_; } // non-blocking, raw; -1 after closeSlave()
    void closeSlave();                       // the other end goes away (master sees hang-up)

    // Starts a peer program on the slave: its own session, the slave as its controlling
    // terminal, stdin, stdout and stderr.
    StartResult startPeer(const std::vector<std::string>& argv) const;

    // Runs a program with the master as its stdin (so it sees the line's termios, as
    // "stty -a" does) and returns what it printed on stdout; waits at most `limit`.
    std::string runOnMaster(const std::vector<std::string>& argv,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    std::unique_ptr<TermiosPort> master_;
    std::string slavePath_;
    int slaveFd_ = -1;
    std::string error_;
};

} // namespace telvora::platform
