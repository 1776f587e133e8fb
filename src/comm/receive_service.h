// The one road from the line: drains the port and hands every byte, in order, to the
// owner of the stream. The terminal owns it by default; a claim (an auto-started transfer,
// a menu transfer, the PC-to-PC link, a macro trap) hands every following byte to the
// claimant, and a release hands what the claimant left back to the terminal, in front of
// anything read since. Nothing is dropped and nothing is read while nobody takes bytes.
#pragma once
#include "comm/line.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace telvora::comm {

class ReceiveService {
public:
    // A pass reads at most this much, so a flood never starves the window.
    static constexpr std::size_t kDefaultBudget = 64 * 1024;

    void setDefaultOwner(LineOwner* o) { default_ = o; }
    LineOwner* owner() const { return claimant_ ? claimant_ : default_; }
    bool claimed() const { return claimant_ != nullptr; }

    // The claimant gets every byte from the next one on. False when another owns it.
    bool claim(LineOwner* claimant);
    // Ends a claim; `leftover` (bytes the claimant read past its end) goes to the
    // terminal before anything still waiting.
    void release(LineOwner* claimant, std::span<const std::uint8_t> leftover = {});

    struct Outcome {
        std::size_t read = 0; // bytes read from the line in this pass
        bool more = false;    // the budget ran out with the line still readable
    };
    // Offers waiting bytes to the owner and reads more while it takes them.
    Outcome service(platform::SerialPort& line, std::size_t budget = kDefaultBudget);

    // The line should be read when data arrives: someone takes bytes and nothing waits
    // that the owner refused.
    bool wantsRead() const;
    std::size_t waiting() const { return pending_.size() - head_; }
    // The line closed: waiting bytes go with it.
    void clear();

private:
    // Hands waiting bytes to owners until they stop taking; true when all were taken.
    bool deliver();

    LineOwner* default_ = nullptr;
    LineOwner* claimant_ = nullptr;
    std::vector<std::uint8_t> pending_;
    std::size_t head_ = 0;
};

} // namespace telvora::comm
