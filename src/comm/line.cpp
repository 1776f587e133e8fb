/*
 * Forwards reads and writes to the owned port and shows each non-empty transfer, tagged by its
 * direction, to the tap.
 */
#include "comm/line.h"

namespace telvora::comm {

std::size_t Line::read(std::span<std::uint8_t> buf) {
    const std::size_t n = port_->read(buf);
    // The tap sees only the n bytes actually read.
    if (n && tap_) tap_(LineDirection::Received, buf.first(n));
    return n;
}

std::size_t Line::write(std::span<const std::uint8_t> data) {
    // The min keeps first(n) inside data if a port reports more than it was given.
    const std::size_t n = std::min(port_->write(data), data.size());
    if (n && tap_) tap_(LineDirection::Sent, data.first(n));
    return n;
}

} // namespace telvora::comm
