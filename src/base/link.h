// Bytes to the line, as the transfer engines and the PC-to-PC link write them. Never
// blocks: the owner calls again when the line has room.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace telvora::base {

class Link {
public:
    virtual ~Link() = default;
    // Takes as many bytes as fit now and returns how many it took (0 = full).
    virtual std::size_t write(std::span<const std::uint8_t> data) = 0;
    // How many bytes write() would take now (0 = full).
    virtual std::size_t room() const = 0;
    // Bytes taken but not yet on the line (the transmit queue).
    virtual std::size_t pending() const = 0;
    // Drops what is queued and not yet sent (before a resend or a cancel sequence).
    virtual void discardOutput() = 0;
    // Line errors (overrun, parity, framing) seen since the last call; 0 = none.
    virtual std::uint16_t takeLineErrors() { return 0; }
};

} // namespace telvora::base
