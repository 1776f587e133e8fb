// Runs one of our transfer engines against a peer program (lrzsz sz or rz) on a pty
// pair, the way the transfer framework will: the line is serviced whenever it has data
// or room, ticks come every 55 ms. A damage hook can change chosen bytes either way
// (a corrupting relay), and a hook can cancel or stop the peer part-way.
#pragma once
#include "platform/pty_pair.h"
#include "transfer/engine_io.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telvora::test {

// The Link to the pty master.
class PtyLink : public base::Link {
public:
    explicit PtyLink(platform::SerialPort& port) : port_(port) {}
    std::size_t write(std::span<const std::uint8_t> data) override;
    std::size_t room() const override { return 1 << 16; }
    std::size_t pending() const override { return port_.pendingOut(); }
    void discardOutput() override { port_.flushOut(); }

    bool blocked = false; // the last write was cut short: wait for room
    std::uint64_t written = 0;
    // Changes bytes on their way to the peer (offset over the whole stream).
    std::function<void(std::uint64_t offset, std::uint8_t& b)> damage;

private:
    platform::SerialPort& port_;
};

struct PeerRun {
    std::vector<std::string> argv; // the peer's command line
    std::string dir;               // its working directory (received files land there)
    std::chrono::seconds limit{120};
    // When not 0: the line runs through a relay paced to this many bytes per second
    // (a second pty pair: the peer's end, the relay, our end).
    std::uint32_t bytesPerSecond = 0;
    // Changes bytes from the peer before the engine sees them.
    std::function<void(std::uint64_t offset, std::uint8_t& b)> damageIn;
    // Called after every round with the bytes received so far; may cancel, stop the
    // peer, or write on the peer's side of the line (peerLine).
    std::function<void(std::uint64_t received, platform::ChildProcess& peer, int peerLine)> watch;
};

struct PeerResult {
    bool started = false;
    bool engineFinished = false;
    int peerExit = -1;
    double seconds = 0;
    double lastInputAt = 0; // seconds from the start to the last byte from the peer
    std::uint64_t bytesIn = 0;
    std::uint64_t reads = 0;
};

// Starts the peer, then drives engine (built by make on the pty's link) to its end.
PeerResult runAgainstPeer(const PeerRun& run,
                          const std::function<transfer::Engine&(base::Link&)>& make,
                          std::function<void(PtyLink&)> setupLink = {});

// Whole file contents; empty when it cannot be read.
std::vector<std::uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& data);
// A fresh empty directory under the build tree's temp area.
std::string freshDir(const std::string& name);

} // namespace telvora::test
