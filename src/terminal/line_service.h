// Services the line for the terminal: drains what the port has pending into the receive
// path (bounded per call so the window stays responsive) and sends queued answers. Called
// when the port's descriptor is readable and on every tick; never waits.
#pragma once
#include "platform/serial_port.h"
#include "terminal/hooks.h"
#include "terminal/receive_path.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace telvora::terminal {

// Answers to the host wait here until the port takes them. Bounded: a host that asks
// faster than the line drains loses the excess answers, not memory.
class ReplyQueue : public ReplySink {
public:
    static constexpr std::size_t kMaxQueued = 4096;
    void reply(std::span<const std::uint8_t> bytes) override;
    // Writes what the port takes now; returns the count written.
    std::size_t flush(platform::SerialPort& port);
    std::size_t size() const { return bytes_.size(); }
    void clear() { bytes_.clear(); }

private:
    std::deque<std::uint8_t> bytes_;
};

class LineService {
public:
    static constexpr std::size_t kDefaultBudget = 64 * 1024;

    LineService(platform::SerialPort& port, ReceivePath& path);

    struct Outcome {
        std::size_t received = 0; // bytes read from the port in this call
        bool claimed = false;     // an auto-start detector took the stream
        bool more = false;        // the budget ran out with bytes still pending
    };
    // Reads and processes at most `budget` bytes. After a claim nothing more is read;
    // the bytes read past the claim are kept for the new owner (takeUnconsumed()).
    Outcome service(std::size_t budget = kDefaultBudget);

    ReplyQueue& replies() { return replies_; }
    std::vector<std::uint8_t> takeUnconsumed();

private:
    platform::SerialPort& port_;
    ReceivePath& path_;
    ReplyQueue replies_;
    std::vector<std::uint8_t> unconsumed_;
};

} // namespace telvora::terminal
