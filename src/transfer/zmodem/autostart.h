// Spots a ZModem sender's request in the terminal's incoming bytes: '*', '*', CAN, 'B',
// '0', '0' (the start of a hex ZRQINIT header, "**\x18B00"). The receive path shows it
// every byte in order; when see() returns true it erases the five shown characters
// (kShownLength: the CAN is not shown) and starts a ZModem receive.
#pragma once
#include <cstddef>
#include <cstdint>

namespace telvora::transfer::zmodem {

class AutoStartDetector {
public:
    static constexpr std::size_t kShownLength = 5;

    // True when b completes the request.
    bool see(std::uint8_t b);
    void reset() { matched_ = 0; }

private:
    std::size_t matched_ = 0;
};

} // namespace telvora::transfer::zmodem
